// The scrambler of the device configuration file. It only keeps the file from casual editing; its
// constants are no secret. The program and the host tool that makes the shipped file both compile
// this one source, so they always agree on the constants.
#include "app/DeviceConfig.h"

namespace
{

// The state that combines with the first word.
const uint32_t kInitialState = 0x5A17C3E9u;

// Output bit k is input bit k XOR state bit kStateBitOfOutputBit[k].
const unsigned char kStateBitOfOutputBit[32] = {5,  18, 31, 12, 25, 6,  19, 0,  13, 26, 7,
                                                20, 1,  14, 27, 8,  21, 2,  15, 28, 9,  22,
                                                3,  16, 29, 10, 23, 4,  17, 30, 11, 24};

// The state update: new state bit j is the XOR of the old state bits in kUpdateSubset[j]. It is
// a maximal-length linear feedback step, so the state runs through every non-zero value before it
// repeats and never falls to zero.
const uint32_t kUpdateSubset[32] = {
    0x00000003u, 0x00000005u, 0x00000008u, 0x00000010u, 0x00000020u, 0x00000040u, 0x00000080u, 0x00000100u,
    0x00000200u, 0x00000400u, 0x00000800u, 0x00001000u, 0x00002000u, 0x00004000u, 0x00008000u, 0x00010000u,
    0x00020000u, 0x00040000u, 0x00080000u, 0x00100000u, 0x00200000u, 0x00400001u, 0x00800000u, 0x01000000u,
    0x02000000u, 0x04000000u, 0x08000000u, 0x10000000u, 0x20000000u, 0x40000000u, 0x80000000u, 0x00000001u};

uint32_t Parity(uint32_t bits)
{
    bits ^= bits >> 16;
    bits ^= bits >> 8;
    bits ^= bits >> 4;
    bits ^= bits >> 2;
    bits ^= bits >> 1;
    return bits & 1u;
}

uint32_t NextState(uint32_t state)
{
    uint32_t next = 0;
    for (int j = 0; j < 32; ++j)
        next |= Parity(state & kUpdateSubset[j]) << j;
    return next;
}

uint32_t Mask(uint32_t state)
{
    uint32_t mask = 0;
    for (int k = 0; k < 32; ++k)
        mask |= ((state >> kStateBitOfOutputBit[k]) & 1u) << k;
    return mask;
}

// Words are little-endian in memory whatever the machine, so the host tool and the program agree.
uint32_t LoadWord(const char* bytes)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void StoreWord(char* bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((word >> (8 * i)) & 0xFFu);
}

} // namespace

void DescrambleConfig(const char* source, char* destination, unsigned length)
{
    uint32_t state = kInitialState;
    for (unsigned word = 0; word < length / 4; ++word)
    {
        StoreWord(destination + 4 * word, LoadWord(source + 4 * word) ^ Mask(state));
        state = NextState(state);
    }
}
