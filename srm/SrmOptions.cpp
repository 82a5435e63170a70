/*
 * Turns the tool's command line into SrmOptions and builds its help text. parseArguments walks the
 * arguments in order: "--help", "-h" and "--batch" are matched whole, and each letter of a group
 * such as "-fv" is looked up first among the tool's own switches and then among the erase methods'
 * letters in base::kEraseMethods. Options stop at "--", at the first argument that is not an
 * option, or at the end, and everything after that point is a path. helpText lists each lettered
 * method and then the tool's default, each with its passes wrapped to a fixed width. A
 * compile-time check keeps the method letters apart from the switch letters, so the lookup order
 * never has to choose between them.
 */
#include "SrmOptions.h"

#include <cstdio>
#include <string_view>

namespace srm {

namespace {

// The tool's own switches. The methods' letters come from the program's table and must not take
// one of these, or "-r" would quietly choose a method instead of entering folders.
struct Switch
{
    char letter;
    // The bool in SrmOptions that the letter sets, so one loop in parseArguments serves every
    // switch.
    bool SrmOptions::*field;
};
constexpr Switch kSwitches[] = {{'z', &SrmOptions::zeroPass},
                                {'f', &SrmOptions::force},
                                {'v', &SrmOptions::verbose},
                                {'r', &SrmOptions::recursive}};

// Runs at compile time over every method. 'h' belongs to help, '-' begins long options and "--",
// and each kSwitches letter is a switch. A method without a letter has toolLetter 0, which clashes
// with none of these.
constexpr bool methodLettersAreFree()
{
    for (const base::EraseMethod &method : base::kEraseMethods) {
        if (method.toolLetter == 'h' || method.toolLetter == '-')
            return false;
        for (const Switch &option : kSwitches) {
            if (method.toolLetter == option.letter)
                return false;
        }
    }
    return true;
}
// A clash stops the build; without this check the switch lookup, which parseArguments tries first,
// would silently take the letter.
static_assert(methodLettersAreFree(), "a method's letter is taken by one of the tool's own options");

// The widest line, in bytes, that a method's pass list may reach before it wraps.
constexpr std::size_t kHelpWidth = 96;
// Continuation lines start here, and column counting starts again from its length of 7.
constexpr std::string_view kHelpIndent = "       ";

// As the passes are reported, but a three-byte pattern without its "0x"s: "92 49 24".
std::string shortDescription(const Pass &pass)
{
    // Random passes, and patterns of any length other than three, keep the wording of
    // Pass::describe.
    if (pass.random || pass.patternLength != 3)
        return pass.describe();
    // The eight characters and the terminator fit easily in 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", pass.pattern[0], pass.pattern[1], pass.pattern[2]);
    return text;
}

// "4 random, 0x55, ..." wrapped below the option column.
std::string passList(const base::EraseMethod &method, std::size_t column)
{
    std::vector<std::string> items;
    const std::span<const Pass> passes = method.passes;
    // Consecutive random passes fold into one item: random, random, random, then 0x55 gives "3
    // random" and then the short form of the 0x55 pass, with i jumping from 0 to 3. A lone random
    // pass keeps its own description.
    for (std::size_t i = 0; i < passes.size();) {
        std::size_t run = 1;
        // Testing passes[i].random first keeps run at 1 for a pattern pass, so patterns are never
        // merged.
        while (passes[i].random && i + run < passes.size() && passes[i + run].random)
            ++run;
        items.push_back(run == 1 ? shortDescription(passes[i]) : std::to_string(run) + " random");
        i += run;
    }
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Every item except the last carries its comma, so the comma counts toward the width.
        const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
        // An item that would go past kHelpWidth after its separating space starts a new indented
        // line. The first item never moves. For example, at column 90 a 5-byte item needs
        // 90+1+5=96, which still fits; a 6-byte item wraps.
        if (i > 0 && column + 1 + item.size() > kHelpWidth) {
            list += '\n';
            list += kHelpIndent;
            column = kHelpIndent.size();
        } else if (i > 0) {
            list += ' ';
            ++column;
        }
        list += item;
        column += item.size();
    }
    return list;
}

// A lettered method starts with "  -x   ", which is 7 bytes and as wide as kHelpIndent. The
// default method starts with "none of them: " after the indent. The pass list begins at whatever
// column the prefix reached.
std::string methodLine(const base::EraseMethod &method)
{
    std::string line = method.toolLetter ? std::string("  -") + method.toolLetter + "   "
                                         : std::string(kHelpIndent) + "none of them: ";
    line += std::to_string(method.passCount) + (method.passCount == 1 ? " pass" : " passes") + " (" +
            method.name + "): ";
    // line holds no newline yet, so its size is the column at which passList starts counting.
    return line + passList(method, line.size()) + "\n";
}

} // namespace

// Fields are set but never reset, so whatever the caller put in options stays unless an argument
// changes it. index ends up pointing at the first path.
bool parseArguments(const std::vector<std::string> &arguments, SrmOptions &options, std::string &error)
{
    std::size_t index = 0;
    for (; index < arguments.size(); ++index) {
        const std::string &argument = arguments[index];
        // "--" itself is consumed, so a path beginning with '-' can follow it.
        if (argument == "--") {
            ++index;
            break;
        }
        // Help returns at once: later arguments are not looked at and no path is required.
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return true;
        }
        // "--batch" may appear anywhere among the options; whether it conflicts with paths is
        // decided after the loop.
        if (argument == "--batch") {
            options.batch = true;
            continue;
        }
        // A lone "-", or anything that does not start with '-', is the first path, and options end
        // there.
        if (argument.size() < 2 || argument[0] != '-')
            break;
        if (argument[1] == '-') {
            error = "unknown option '" + argument + "'";
            return false;
        }
        // Each letter is handled in turn. A method letter replaces options.method, so when two
        // method letters are given the last one wins.
        for (std::size_t i = 1; i < argument.size(); ++i) {
            const char letter = argument[i];
            const Switch *option = nullptr;
            for (const Switch &candidate : kSwitches) {
                if (candidate.letter == letter)
                    option = &candidate;
            }
            if (option) {
                options.*(option->field) = true;
            } else if (const base::EraseMethod *method = base::eraseMethodForToolLetter(letter)) {
                options.method = Method(*method);
            } else {
                // Parsing fails on the first unknown letter; fields set by earlier letters stay
                // set in options.
                error = std::string("unknown option '-") + letter + "'";
                return false;
            }
        }
    }
    // Every argument from index on is a path, even one that looks like an option.
    options.paths.assign(arguments.begin() + std::ptrdiff_t(index), arguments.end());
    if (options.batch && !options.paths.empty()) {
        error = "--batch reads its paths from standard input; none may follow it";
        return false;
    }
    if (!options.batch && options.paths.empty()) {
        error = "no file given";
        return false;
    }
    return true;
}

// For two lettered methods x and y the choice reads "[-x|-y] ". It is empty when no method has a
// letter, and then the usage lines offer no method.
std::string helpText()
{
    std::string choice;
    std::string methods;
    for (const base::EraseMethod &method : base::kEraseMethods) {
        if (method.toolLetter)
            choice += std::string(choice.empty() ? "[-" : "|-") + method.toolLetter;
    }
    if (!choice.empty())
        choice += "] ";
    for (const base::EraseMethod &method : base::kEraseMethods) {
        if (method.toolLetter)
            methods += methodLine(method);
    }
    // The default method's line is added after all the lettered ones.
    methods += methodLine(base::toolDefaultEraseMethod());

    // Two usage forms: paths after the options, or --batch with no paths at all.
    std::string text =
        "Usage: srm " + choice + "[-zfvr] [--] PATH...\n       srm " + choice + "[-zfvr] --batch\n";
    text +=
        "Overwrites each file, forcing every pass to the disk, then renames it to a random name\n"
        "of the same length, truncates and removes it.\n"
        "\n";
    text += methods;
    text +=
        "  -z   a final pass of zeros\n"
        "  -f   no questions; a missing file is not an error; read-only files are made writable\n"
        "  -v   report each pass on standard output\n"
        "  -r   erase folders and everything in them, contents first\n"
        "  --batch      read listed files from standard input, each \"DEVICE INODE NAMES PATH\"\n"
        "       ended by a NUL byte (the identity the caller examined and how many of the file's\n"
        "       names it chose), and write one line per file to standard output, in the order\n"
        "       given, once it is done: \"N ok\" or \"N fail REASON\" (N counts from 0). Only that\n"
        "       regular file is erased: one that changed or is gone fails, folders are never\n"
        "       entered or removed, -r and -f do not apply. Folders are synced once at the end of\n"
        "       input, and the journals are left for the caller to clear\n"
        "  -h, --help   this text\n"
        "  --version    the version, and nothing erased\n"
        "\n"
        "Symbolic links are removed, never followed, and a path that leads through one is refused.\n"
        "Only regular files are overwritten (their data, not their holes, and their extended\n"
        "attributes); devices, FIFOs and sockets are refused, and so is \"/\" in any spelling.\n"
        "-r never enters another file system or mount: each mount point found is left alone and\n"
        "reported. A file with other names than those given is left alone and the count of those\n"
        "names reported; a file on a system file system (proc, sysfs, efivarfs...), where copies\n"
        "of it or its name would stay (overlay, btrfs, f2fs, nilfs2, NTFS, network, unknown kinds),\n"
        "or sharing extents with another file is left alone too. Immutable and append-only marks\n"
        "are cleared only on the file about to be\n"
        "overwritten, and put back when its erase fails. Random data: a ChaCha20 key stream keyed\n"
        "from the kernel's getrandom (getrandom alone for files that need little of it).\n"
        "With -r or --batch, files of up to 1 MiB on ext4 or XFS are overwritten a few hundred at a\n"
        "time: each pass is written to all of them, then forced to the disk by one sync of the file\n"
        "system before the next pass is begun.\n"
        "On ext4 the journal is written home and cleared once at the end (kernel 5.13 or later, as\n"
        "administrator), so no copy of an erased name or attribute value stays in it. On XFS the\n"
        "entries go at the end, after the room they leave is filled with throwaway names and the file\n"
        "system is frozen for a moment to write them home, and its log is written round once at the\n"
        "end (as administrator). On FAT and exFAT freed slots get throwaway entries. On solid-state\n"
        "drives old copies may survive elsewhere on the device; overwriting in\n"
        "place cannot reach them.\n"
        "Exit status: 0 when every path was erased, 1 when any failed, 2 for a usage error.\n";
    return text;
}

} // namespace srm
