#include "remote/ControlUnit.h"

void TControlForm::PaintBox1Paint(QPainter&, const QRect&) {}
void TControlForm::PaintBox1DblClick() {}
