#pragma once

#include <functional>

// Runs an event handler so that no exception leaves it: a failure reaches the
// application's default error report instead. Returns false when it failed.
bool RunGuarded(const std::function<void()>& handler);
