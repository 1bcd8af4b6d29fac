// The window layer of the main program and the tray launcher: application object, forms, controls,
// timers, notification-area icon, menus, string list, dialogs and the thread class, on the Win32 API.
//
// How it is used:
// - Properties are getter/setter pairs: Checked() / SetChecked(true), Caption() / SetCaption(L"..").
//   Texts are UTF-16 (std::wstring) except where the class library's text is 8-bit: TForm's
//   caption, TApplication's Title and ExeName.
// - Events are std::function members, bound in the form's constructor with Closure; an unbound
//   event is empty and does nothing.
// - A component is created with its owner (usually the form), which deletes it; a control is
//   placed on its parent with Place(parent, left, top, width, height). The form's window exists
//   from its constructor on, so each control's window is created as it is placed.
// - A form passes the name of its window class to its base: TTntForm(Owner, "TMainForm").
// - Application->CreateForm(MainForm) sets MainForm, runs the constructor, then OnCreate.
// - Message boxes, the folder browser and popup menus go through UserPrompts() (vcl/Prompts.h),
//   which tests answer.
//
// Example:
//
//   class TMainForm : public TTntForm
//   {
//   public:
//       explicit TMainForm(TComponent* Owner);
//       TTntButton* btnBackup;
//       TTimer* TimerGpioBtn;
//       void btnBackupClick(TObject* Sender);
//       void TimerGpioBtnTimer(TObject* Sender);
//       void FormActivate(TObject* Sender);
//   };
//
//   TMainForm::TMainForm(TComponent* Owner) : TTntForm(Owner, "TMainForm")
//   {
//       SetBounds(0, 0, 608, 454);
//       Font()->SetName(L"MS Sans Serif");
//       Font()->SetHeight(-11);
//       OnActivate = Closure(this, &TMainForm::FormActivate);
//       btnBackup = new TTntButton(this);
//       btnBackup->Place(this, 480, 330, 90, 30);
//       btnBackup->SetCaption(L"Backup");
//       btnBackup->OnClick = Closure(this, &TMainForm::btnBackupClick);
//       TimerGpioBtn = new TTimer(this);
//       TimerGpioBtn->OnTimer = Closure(this, &TMainForm::TimerGpioBtnTimer);
//       TimerGpioBtn->SetInterval(500);
//   }
//
//   int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
//   {
//       try
//       {
//           Application->Initialize();
//           Application->SetTitle("QX BRK Utility");
//           Application->CreateForm(MainForm);
//           Application->Run();
//       }
//       catch (Exception& e)
//       {
//           Application->ShowException(e);
//       }
//       catch (...)
//       {
//           Application->ShowException(Exception(L""));
//       }
//       return 0;
//   }
#pragma once

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/Prompts.h"
#include "vcl/SysUtils.h"
#include "vcl/Thread.h"
