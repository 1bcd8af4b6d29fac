# Application, forms, controls, timers, tray icon, string list, dialogs.
target_sources(vcl PRIVATE
  Classes.cpp
  Controls.cpp
  Forms.cpp
  StdCtrls.cpp
  ComCtrls.cpp
  ExtCtrls.cpp
  Menus.cpp
  Prompts.cpp
  SysUtils.cpp)
