#include "remote/ControlUnit.h"

void TControlForm::sbPreferencesClick() {}
