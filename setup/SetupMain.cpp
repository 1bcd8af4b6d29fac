// The program object; the framework's entry runs its InitInstance.
#include "setup/LangSetupApp.h"

CLangSetupApp theApp;
