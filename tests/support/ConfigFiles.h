// Device configuration files as the program stores them, for tests that start the main window.
#pragma once

#include <string>

namespace testsupport
{

// The plain device configuration text scrambled into the stored form (whole 32-byte blocks).
std::string ScrambledConfig(const std::string& plain);

} // namespace testsupport
