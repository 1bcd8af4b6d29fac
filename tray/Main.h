// The tray launcher's only form: it starts the main program and ends the process.
#pragma once

#include "vcl/Vcl.h"

class TForm1 : public TForm
{
public:
    explicit TForm1(TComponent* Owner);
    TForm1(TComponent* Owner, int Dummy);
    ~TForm1() override;

    void FormCreate(TObject* Sender);
};

extern TForm1* Form1;
