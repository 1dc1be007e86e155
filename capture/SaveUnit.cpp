#include "remote/ControlUnit.h"

void TControlForm::sbSaveClick() {}
void TControlForm::SaveDialog1TypeChange() { SaveDialog1.FileName.clear(); }
