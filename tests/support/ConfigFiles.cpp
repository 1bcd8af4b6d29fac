/*
 * Pads plain configuration text with zero bytes to whole 32-byte blocks and passes it through
 * DescrambleConfig to get the stored bytes.
 */
#include "tests/support/ConfigFiles.h"

#include "app/DeviceConfig.h"

namespace testsupport
{

std::string ScrambledConfig(const std::string& plain)
{
    std::string padded = plain;
    padded.resize((padded.size() + 31) / 32 * 32, '\0');
    std::string stored(padded.size(), '\0');
    DescrambleConfig(padded.data(), &stored[0], unsigned(padded.size()));
    return stored;
}

} // namespace testsupport
