#include "remote/ControlUnit.h"

void TControlForm::sbRecordClick() {}
void TControlForm::SpeedButton1Click() {}
