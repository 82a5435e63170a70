/*
 * Checks how parseArguments turns the tool's flag strings into a method, switches and paths, how
 * passesFor expands each method into its passes, and that helpText names each row of
 * base::kEraseMethods. Most checks walk that table, so flags, pass counts, pass patterns and help
 * lines stay tied to one row. The helper parse fails the test when the parse result differs from
 * expectOk, and its message carries the parser's error text.
 */
#include "SrmOptions.h"
#include "PassPatterns.h"

#include <gtest/gtest.h>

using namespace srm;

namespace {
// Returns the options whether or not the parse succeeded, so a test expecting failure still gets a
// value.
SrmOptions parse(std::vector<std::string> arguments, bool expectOk = true)
{
    SrmOptions options;
    std::string error;
    EXPECT_EQ(parseArguments(arguments, options, error), expectOk) << error;
    return options;
}

int randomPasses(const std::vector<Pass> &passes)
{
    int count = 0;
    for (const Pass &pass : passes)
        count += pass.random ? 1 : 0;
    return count;
}
} // namespace

TEST(SrmOptions, TheFourFlagStringsOfTheWorker)
{
    // What the program starts the tool with, spelled out: a row of the table that changed a flag
    // string or a name would part the program from tools and histories already in the field.
    struct Case
    {
        const char *flags;
        Method method;
        std::size_t passes;
        const char *name;
    };
    // The expected counts include the zero pass that -z adds at the end. For example, Gutmann's 35
    // passes plus one make 36, and the plain case below checks 35 without it.
    for (const Case &c : {Case{"-fsvrz", Method::Single, 2, "HMG Infosec Standard 5"},
                          Case{"-fEvrz", Method::ThreePass, 4, "U.S. Army AR380-19"},
                          Case{"-fmvrz", Method::SevenPass, 8, "DoD 5220.22-M ECE"},
                          Case{"-fvrz", Method::Gutmann, 36, "Peter Gutmann's algorithm"}}) {
        const SrmOptions options = parse({c.flags, "/tmp/x"});
        EXPECT_TRUE(options.method == c.method) << c.flags;
        EXPECT_STREQ(options.method->name, c.name) << c.flags;
        // Going from the pass count back to the table must give exactly these flags, so a count
        // kept in the settings starts the same tool command.
        EXPECT_STREQ(base::eraseMethodForPassCount(options.method->passCount).toolFlags, c.flags);
        EXPECT_TRUE(options.force && options.verbose && options.recursive && options.zeroPass) << c.flags;
        EXPECT_EQ(options.paths, std::vector<std::string>{"/tmp/x"});
        const std::vector<Pass> passes = passesFor(options.method, options.zeroPass);
        ASSERT_EQ(passes.size(), c.passes) << c.flags;
        EXPECT_FALSE(passes.back().random) << "the -z pass comes last";
        EXPECT_EQ(passes.back().pattern[0], 0);
    }
    // With no flags, both words are paths, the method defaults to Gutmann, and every switch stays
    // off.
    const SrmOptions plain = parse({"a", "b"});
    EXPECT_TRUE(plain.method == Method::Gutmann);
    EXPECT_FALSE(plain.force || plain.verbose || plain.recursive || plain.zeroPass);
    EXPECT_EQ(passesFor(Method::Gutmann, false).size(), 35u);
    EXPECT_STREQ(base::kEraseMethodKey, "EraserTimes");
}

TEST(SrmOptions, EveryMethodOfTheTableIsChosenByItsFlagsAndNamedInTheHelp)
{
    const std::string help = helpText();
    for (const base::EraseMethod &row : base::kEraseMethods) {
        SCOPED_TRACE(row.name);
        // The flags the worker starts the tool with choose this row and no other.
        const SrmOptions options = parse({row.toolFlags, "/tmp/x"});
        // Addresses are compared, so the parse must pick this very row of the table, not one that
        // merely looks equal.
        EXPECT_EQ(&options.method.row(), &row);
        EXPECT_TRUE(options.force && options.verbose && options.recursive && options.zeroPass);
        // The count kept in the settings leads back to the same row.
        EXPECT_EQ(&base::eraseMethodForPassCount(row.passCount), &row);

        const std::vector<Pass> passes = passesFor(options.method, false);
        ASSERT_EQ(passes.size(), std::size_t(row.passCount));
        for (std::size_t i = 0; i < passes.size(); ++i)
            EXPECT_EQ(passes[i].describe(), row.passes[i].describe()) << i;

        // Single-pass rows read "1 pass (" and the others "N passes (". For the single-pass row
        // this gives "1 pass (HMG Infosec Standard 5): ".
        const std::string count =
            std::to_string(row.passCount) + (row.passCount == 1 ? " pass " : " passes ");
        const std::size_t line = help.find(count + "(" + row.name + "): ");
        ASSERT_NE(line, std::string::npos) << help;
        if (row.toolLetter) {
            // rfind gives the newline before the match, and +1 moves to the start of its line. If
            // there is no earlier newline, npos+1 wraps to 0. That line must open with two spaces,
            // a dash and the row's letter.
            EXPECT_EQ(help.compare(help.rfind('\n', line) + 1, 4, std::string("  -") + row.toolLetter), 0);
            // The usage is the text up to the first ']', so the letter must appear among the
            // bracketed options.
            const std::string usage = help.substr(0, help.find(']'));
            EXPECT_NE(usage.find(std::string("-") + row.toolLetter), std::string::npos)
                << "the usage offers it";
            EXPECT_TRUE(parse({std::string("-") + row.toolLetter, "x"}).method == Method(row));
        }
    }
    std::size_t start = 0;
    // Each line ending in a newline must be at most 97 characters. Text after the last newline is
    // not checked.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 97u) << help.substr(start, end - start);
    // The tool's own options keep their meaning next to the letters of the methods.
    const SrmOptions own = parse({"-zr", "x"});
    EXPECT_TRUE(own.zeroPass && own.recursive && own.method == Method());
}

TEST(SrmOptions, OptionsEndAtTheFirstPathOrDoubleDashAndErrorsAreReported)
{
    // After "--", even "-rf" is taken as a path.
    EXPECT_EQ(parse({"-s", "--", "-rf", "x"}).paths, (std::vector<std::string>{"-rf", "x"}));
    // Options end at the first path, so a later "-z" is a path too.
    EXPECT_EQ(parse({"-s", "file", "-z"}).paths, (std::vector<std::string>{"file", "-z"}));
    EXPECT_EQ(parse({"-s", "-"}).paths, std::vector<std::string>{"-"});
    EXPECT_TRUE(parse({"--help"}).help);
    // Batch mode takes no paths and still honours the other flags.
    const SrmOptions batch = parse({"-fsvrz", "--batch"});
    EXPECT_TRUE(batch.batch && batch.paths.empty() && batch.recursive);
    EXPECT_EQ(parse({"-s", "--", "--batch"}).paths, std::vector<std::string>{"--batch"});
    EXPECT_FALSE(parse({"-s", "--", "--batch"}).batch);
    // The rejected inputs are an unknown letter, a long option other than --help or --batch, no
    // path at all, an empty list, and batch mode given a path.
    for (const std::vector<std::string> &bad : {std::vector<std::string>{"-q", "x"},
                                                {"--force", "x"},
                                                {"-fs"},
                                                {},
                                                {"-fsvrz", "--batch", "x"},
                                                {"--batch", "--", "x"}}) {
        SrmOptions options;
        std::string error;
        EXPECT_FALSE(parseArguments(bad, options, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(PassPatterns, EachMethodWritesItsOwnPatterns)
{
    const std::vector<Pass> passes = passesFor(Method::Gutmann, false);
    ASSERT_EQ(passes.size(), 35u);
    // Gutmann's first four and last four passes are random. The 27 fixed passes in between are
    // compared in order below.
    for (int i : {0, 1, 2, 3, 31, 32, 33, 34})
        EXPECT_TRUE(passes[std::size_t(i)].random) << i;
    EXPECT_EQ(randomPasses(passes), 8);
    std::vector<std::string> fixed;
    for (std::size_t i = 4; i < 31; ++i)
        fixed.push_back(passes[i].describe());
    const std::vector<std::string> expected{
        "0x55",           "0xAA",           "0x92 0x49 0x24", "0x49 0x24 0x92", "0x24 0x92 0x49",
        "0x00",           "0x11",           "0x22",           "0x33",           "0x44",
        "0x55",           "0x66",           "0x77",           "0x88",           "0x99",
        "0xAA",           "0xBB",           "0xCC",           "0xDD",           "0xEE",
        "0xFF",           "0x92 0x49 0x24", "0x49 0x24 0x92", "0x24 0x92 0x49", "0x6D 0xB6 0xDB",
        "0xB6 0xDB 0x6D", "0xDB 0x6D 0xB6"};
    EXPECT_EQ(fixed, expected);

    EXPECT_EQ(randomPasses(passesFor(Method::Single, false)), 1);
    auto described = [](Method method) {
        std::vector<std::string> texts;
        for (const Pass &pass : passesFor(method, false))
            texts.push_back(pass.describe());
        return texts;
    };
    EXPECT_EQ(described(Method::ThreePass), (std::vector<std::string>{"random", "0x00", "0xFF"}));
    EXPECT_EQ(described(Method::SevenPass),
              (std::vector<std::string>{"0x00", "0xFF", "random", "0x96", "0x00", "0xFF", "random"}));
}
