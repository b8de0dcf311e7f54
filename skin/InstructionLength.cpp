// Instruction lengths: the 32-bit opcode maps as flag tables, and the 64-bit set through Zydis.
#include <Zydis/Zydis.h>

#include <array>
#include <cstring>

#include "skin/ApiHook.h"
#include "skin/CodeMemory.h"

namespace skin {

namespace {

// Flag word of an opcode: a ModRM byte follows (fGroup: the group tables then give the operand
// flags), and the size class of the immediate.
enum : uint16_t {
    fModRM = 0x01,
    fGroup = 0x02,
    fImmMask = 0x30,
    fImm8 = 0x10,
    fImm16 = 0x20,
    fImmV = 0x30, // the operand size: 4, or 2 after 0x66
};

using TOpTable = std::array<uint16_t, 256>;

constexpr void Set(TOpTable& t, int from, int to, uint16_t flags) {
    for (int i = from; i <= to; ++i)
        t[i] = flags;
}

constexpr TOpTable MakeOneByteMap() {
    TOpTable t{};
    // The eight arithmetic blocks: r/m forms, then AL,imm8 and eAX,immV.
    for (int base = 0x00; base < 0x40; base += 8) {
        Set(t, base, base + 3, fModRM);
        t[base + 4] = fImm8;
        t[base + 5] = fImmV;
    }
    t[0x62] = t[0x63] = fModRM;
    t[0x68] = fImmV;
    t[0x69] = fModRM | fImmV;
    t[0x6A] = fImm8;
    t[0x6B] = fModRM | fImm8;
    Set(t, 0x70, 0x7F, fImm8);
    t[0x80] = t[0x82] = t[0x83] = fModRM | fImm8;
    t[0x81] = fModRM | fImmV;
    Set(t, 0x84, 0x8F, fModRM);
    t[0xA8] = fImm8;
    t[0xA9] = fImmV;
    Set(t, 0xB0, 0xB7, fImm8);
    Set(t, 0xB8, 0xBF, fImmV);
    t[0xC0] = t[0xC1] = t[0xC6] = fModRM | fImm8;
    t[0xC2] = t[0xCA] = fImm16;
    t[0xC4] = t[0xC5] = fModRM;
    t[0xC7] = fModRM | fImmV;
    t[0xCD] = fImm8;
    Set(t, 0xD0, 0xD3, fModRM);
    t[0xD4] = t[0xD5] = fImm8;
    Set(t, 0xD8, 0xDF, fModRM | fGroup);
    Set(t, 0xE0, 0xE7, fImm8);
    t[0xE8] = t[0xE9] = fImmV;
    t[0xEB] = fImm8;
    t[0xF6] = t[0xF7] = fModRM | fGroup;
    t[0xFE] = t[0xFF] = fModRM;
    return t;
}

constexpr TOpTable MakeTwoByteMap() {
    TOpTable t{};
    Set(t, 0x00, 0x03, fModRM);
    t[0x0D] = fModRM;
    t[0x0F] = fModRM | fImm8;
    Set(t, 0x10, 0x2F, fModRM);
    Set(t, 0x24, 0x27, 0);
    Set(t, 0x40, 0x7F, fModRM);
    Set(t, 0x70, 0x73, fModRM | fImm8);
    t[0x77] = 0;
    Set(t, 0x80, 0x8F, fImmV);
    Set(t, 0x90, 0x9F, fModRM);
    t[0xA3] = t[0xA5] = t[0xAB] = t[0xAD] = t[0xAE] = t[0xAF] = fModRM;
    t[0xA4] = t[0xAC] = fModRM | fImm8;
    Set(t, 0xB0, 0xBF, fModRM);
    t[0xBA] = fModRM | fImm8;
    t[0xC0] = t[0xC1] = t[0xC3] = t[0xC7] = fModRM;
    Set(t, 0xC2, 0xC2, fModRM | fImm8);
    Set(t, 0xC4, 0xC6, fModRM | fImm8);
    Set(t, 0xD0, 0xFF, fModRM);
    return t;
}

// Group tables by the ModRM reg field: [0] memory forms, [1] register forms.
struct TGroup {
    uint8_t Opcode;
    std::array<std::array<uint16_t, 8>, 2> Forms;
};

constexpr std::array<uint16_t, 8> TestFirst(uint16_t imm) {
    return {imm, imm, 0, 0, 0, 0, 0, 0};
}

constexpr TOpTable OneByte = MakeOneByteMap();
constexpr TOpTable TwoByte = MakeTwoByteMap();
// TEST r/m,imm takes reg 0 and 1; the others (NOT, NEG, MUL, IMUL, DIV, IDIV) no immediate. The
// floating-point escapes have no immediates in either form.
constexpr TGroup Groups[] = {
    {0xF6, {TestFirst(fImm8), TestFirst(fImm8)}},
    {0xF7, {TestFirst(fImmV), TestFirst(fImmV)}},
    {0xD8, {}},
    {0xD9, {}},
    {0xDA, {}},
    {0xDB, {}},
    {0xDC, {}},
    {0xDD, {}},
    {0xDE, {}},
    {0xDF, {}},
};

uint16_t GroupFlags(uint8_t opcode, uint8_t modrm) {
    for (const TGroup& g : Groups)
        if (g.Opcode == opcode) return g.Forms[(modrm >> 6) == 3 ? 1 : 0][(modrm >> 3) & 7];
    return 0;
}

int Ia32Length(const void* code) {
    // The longest instruction is 15 bytes; read what is readable of the next 16.
    uint8_t b[16];
    size_t have = ReadableBytes(code, b, sizeof b);
    if (have == 0) return 0;
    size_t i = 0;
    auto next = [&](uint8_t& out) {
        if (i >= have) return false;
        out = b[i++];
        return true;
    };
    bool opSize16 = false, addr16 = false;
    uint8_t op = 0;
    for (;;) {
        if (!next(op)) return 0;
        if (op == 0x66)
            opSize16 = true;
        else if (op == 0x67)
            addr16 = true;
        else if ((op & 0xE7) != 0x26 && op != 0x64 && op != 0x65)
            break;
    }
    uint16_t flags;
    bool twoByte = op == 0x0F;
    if (twoByte) {
        if (!next(op)) return 0;
        flags = TwoByte[op];
    } else {
        flags = OneByte[op];
    }
    size_t extra = 0;
    if (flags & fModRM) {
        uint8_t modrm;
        if (!next(modrm)) return 0;
        int mod = modrm >> 6, rm = modrm & 7;
        if (!addr16) {
            if (mod != 3 && rm == 4) {
                uint8_t sib;
                if (!next(sib)) return 0;
                rm = sib & 7;
            }
            if (mod == 1) extra += 1;
            if (mod == 2) extra += 4;
            if (mod == 0 && rm == 5) extra += 4;
        } else {
            if (mod == 1) extra += 1;
            if (mod == 2) extra += 2;
            if (mod == 0 && rm == 6) extra += 2;
        }
        if (flags & fGroup) flags = static_cast<uint16_t>((flags & ~fImmMask) | GroupFlags(op, modrm));
    }
    int operand = opSize16 ? 2 : 4;
    switch (flags & fImmMask) {
    case fImm8:
        extra += 1;
        break;
    case fImm16:
        extra += 2;
        break;
    case fImmV:
        extra += operand;
        break;
    default:
        if (!twoByte) {
            if (op == 0x9A || op == 0xEA) extra += operand + 2;
            if (op >= 0xA0 && op <= 0xA3) extra += addr16 ? 2 : 4;
            if (op == 0xC8) extra += 3;
        }
    }
    // An instruction running past readable memory has no length we can trust.
    return i + extra <= have ? static_cast<int>(i + extra) : 0;
}

int X64Length(const void* code) {
    uint8_t b[ZYDIS_MAX_INSTRUCTION_LENGTH];
    size_t have = ReadableBytes(code, b, sizeof b);
    if (have == 0) return 0;
    ZydisDecoder decoder;
    if (!ZYAN_SUCCESS(ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64))) return 0;
    ZydisDecodedInstruction ins;
    if (!ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&decoder, nullptr, b, have, &ins))) return 0;
    return ins.length;
}

} // namespace

int GetInstructionLength(const void* code, TCodeMode mode) {
    if (!code) return 0;
    return mode == TCodeMode::IA32 ? Ia32Length(code) : X64Length(code);
}

} // namespace skin
