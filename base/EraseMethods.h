#pragma once

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace base {

// The user default that keeps the chosen method, as its pass count.
inline constexpr char kEraseMethodKey[] = "EraserTimes";

// One overwrite pass: random data, or a pattern of one or three bytes repeated over the whole file.
struct OverwritePass
{
    bool random = false;
    unsigned char pattern[3] = {0, 0, 0};
    std::size_t patternLength = 1;

    // How the tool reports the pass: "random", "0x55" or "0x92 0x49 0x24".
    std::string describe() const
    {
        if (random)
            return "random";
        char text[32];
        if (patternLength == 3)
            std::snprintf(text, sizeof text, "0x%02X 0x%02X 0x%02X", pattern[0], pattern[1], pattern[2]);
        else
            std::snprintf(text, sizeof text, "0x%02X", pattern[0]);
        return text;
    }
};

namespace pass {
inline constexpr OverwritePass random()
{
    return {true, {0, 0, 0}, 1};
}
inline constexpr OverwritePass byte(unsigned char value)
{
    return {false, {value, value, value}, 1};
}
inline constexpr OverwritePass triple(unsigned char a, unsigned char b, unsigned char c)
{
    return {false, {a, b, c}, 3};
}
} // namespace pass

inline constexpr OverwritePass kOnePass[] = {pass::random()};
inline constexpr OverwritePass kThreePasses[] = {pass::random(), pass::byte(0x00), pass::byte(0xFF)};
// Character, complement, random; a fixed pattern; character, complement, random again.
inline constexpr OverwritePass kSevenPasses[] = {pass::byte(0x00), pass::byte(0xFF), pass::random(),
                                                 pass::byte(0x96), pass::byte(0x00), pass::byte(0xFF),
                                                 pass::random()};
// Four random passes around 27 fixed patterns aimed at the encodings of old MFM/RLL drives.
// clang-format off
inline constexpr OverwritePass kThirtyFivePasses[] = {
    pass::random(),     pass::random(),     pass::random(),     pass::random(),
    pass::byte(0x55),   pass::byte(0xAA),   pass::triple(0x92, 0x49, 0x24), pass::triple(0x49, 0x24, 0x92),
    pass::triple(0x24, 0x92, 0x49),
    pass::byte(0x00),   pass::byte(0x11),   pass::byte(0x22),   pass::byte(0x33),
    pass::byte(0x44),   pass::byte(0x55),   pass::byte(0x66),   pass::byte(0x77),
    pass::byte(0x88),   pass::byte(0x99),   pass::byte(0xAA),   pass::byte(0xBB),
    pass::byte(0xCC),   pass::byte(0xDD),   pass::byte(0xEE),   pass::byte(0xFF),
    pass::triple(0x92, 0x49, 0x24), pass::triple(0x49, 0x24, 0x92), pass::triple(0x24, 0x92, 0x49),
    pass::triple(0x6D, 0xB6, 0xDB), pass::triple(0xB6, 0xDB, 0x6D), pass::triple(0xDB, 0x6D, 0xB6),
    pass::random(),     pass::random(),     pass::random(),     pass::random(),
};
// clang-format on

// One overwrite method as the settings keep it (its pass count under kEraseMethodKey), as the tool
// is asked for it and as it is named to the person. Everything about a method lives in its row:
// the settings window lists the rows, the tool reads its option letters and passes from them, the
// worker starts the tool with the flags and the history records the name.
struct EraseMethod
{
    int passCount;
    char toolLetter; // the tool's option that chooses it; none for the tool's default method
    std::span<const OverwritePass> passes;
    const char *toolFlags; // the whole option group the program starts the tool with
    const char *name;
};

// In the order the settings window lists them. The first is the one-pass method: it stands in for
// any count the settings should not hold, and is used wherever more passes gain nothing.
inline constexpr EraseMethod kEraseMethods[] = {
    {1, 's', kOnePass, "-fsvrz", "HMG Infosec Standard 5"},
    {3, 'E', kThreePasses, "-fEvrz", "U.S. Army AR380-19"},
    {7, 'm', kSevenPasses, "-fmvrz", "DoD 5220.22-M ECE"},
    {35, '\0', kThirtyFivePasses, "-fvrz", "Peter Gutmann's algorithm"},
};
inline constexpr std::size_t kEraseMethodCount = sizeof kEraseMethods / sizeof kEraseMethods[0];

// The method a kept pass count stands for; a count the settings should not hold means one pass,
// the method used too wherever overwriting more often gains nothing (solid-state storage).
constexpr const EraseMethod &eraseMethodForPassCount(int passCount)
{
    for (const EraseMethod &method : kEraseMethods) {
        if (method.passCount == passCount)
            return method;
    }
    return kEraseMethods[0];
}

// The method the tool's option letter chooses, or none.
constexpr const EraseMethod *eraseMethodForToolLetter(char letter)
{
    for (const EraseMethod &method : kEraseMethods) {
        if (letter != '\0' && method.toolLetter == letter)
            return &method;
    }
    return nullptr;
}

// What the tool does when no option chooses a method.
constexpr const EraseMethod &toolDefaultEraseMethod()
{
    for (const EraseMethod &method : kEraseMethods) {
        if (method.toolLetter == '\0')
            return method;
    }
    return kEraseMethods[0];
}

namespace detail {

// Every run forces, reports each pass, enters folders and ends with a pass of zeros ("-f", "v",
// "r", "z" around the method's letter): flags that said otherwise would start a different tool run
// from the one the row describes.
constexpr bool flagsNameTheLetter(const EraseMethod &method)
{
    const std::string_view flags = method.toolFlags;
    const std::string_view letter = method.toolLetter ? std::string_view(&method.toolLetter, 1) : "";
    return flags.size() == 5 + letter.size() && flags.substr(0, 2) == "-f" &&
           flags.substr(2, letter.size()) == letter && flags.substr(2 + letter.size()) == "vrz";
}

constexpr bool rowsAgree()
{
    int defaults = 0;
    for (std::size_t i = 0; i < kEraseMethodCount; ++i) {
        const EraseMethod &method = kEraseMethods[i];
        if (method.passCount < 1 || std::size_t(method.passCount) != method.passes.size())
            return false;
        if (!flagsNameTheLetter(method) || !method.name || !*method.name)
            return false;
        defaults += method.toolLetter == '\0' ? 1 : 0;
        for (std::size_t j = 0; j < i; ++j) {
            const EraseMethod &earlier = kEraseMethods[j];
            if (earlier.passCount == method.passCount ||
                (method.toolLetter != '\0' && earlier.toolLetter == method.toolLetter))
                return false;
        }
    }
    return defaults == 1;
}

} // namespace detail

static_assert(kEraseMethods[0].passCount == 1, "the first method is the one-pass method");
static_assert(detail::rowsAgree(),
              "each method: as many passes as its count, flags that carry its letter, a name; no two "
              "methods share a count or a letter, and exactly one is the tool's default");

} // namespace base
