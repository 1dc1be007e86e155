#include "remote/ControlUnit.h"

void TControlForm::sbPrintClick() {}
