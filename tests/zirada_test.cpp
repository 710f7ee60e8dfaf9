// The front end's two helpers on their own: the comparison of the two
// names' spellings, and the help text.

#include "model.h"
#include "zirada.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Strieql, EqualApartFromAsciiLetterCase)
{
	const struct {
		const char* a;
		const char* b;
		int want;
	} cases[] = {
	    {"", "", 1},
	    {"a.bin", "A.BIN", 1},
	    {"PROG.8xp", "prog.8XP", 1},
	    {"az", "AZ", 1},
	    {"a.bin", "./a.bin", 0},
	    {"abc", "ab", 0},
	    {"ab", "abc", 0},
	    {"", "a", 0},
	    {"a", "", 0},
	    {"\xe9", "\xc9", 0}, // é and É in Latin-1 are not ASCII letters
	    {"\xe9", "\xe9", 1},
	    {"[", "{", 0}, // a bit apart, like a letter's two cases
	    {"@", "`", 0},
	    {"^", "~", 0},
	};
	for (const auto& c : cases)
		EXPECT_EQ(strieql(c.a, c.b), c.want)
		    << '"' << c.a << "\" \"" << c.b << '"';
}

TEST(Helpmsg, TheHelpText)
{
	testing::internal::CaptureStdout();
	helpmsg();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), helptext);
}

} // namespace
