// The thread class of the component library (filled in with the backup engine).
