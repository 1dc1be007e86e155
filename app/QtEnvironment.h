#pragma once

namespace orv {

// Sets up the process for Qt (one unit is one screen pixel, the xcb platform).
void prepareQtEnvironment();

} // namespace orv
