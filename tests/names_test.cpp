// The calculator's spelling of each type's names, shown and typed, in
// English and in French, and how a typed name fits its type.

#include "model.h"
#include "names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string
shown(int type, const std::string& bytes)
{
	return shownname(
	    type, reinterpret_cast<const unsigned char*>(field(bytes).data()));
}

// Each type's name field as the calculator shows it, and back: what is
// typed its way gives those bytes.
TEST(Names, EachTypeSpelledTheCalculatorsWay)
{
	const struct {
		int type;
		std::string bytes;
		const char* spelled;
	} cases[] = {
	    {0x05,
	        "\x5b"
	        "ETA",
	        "θETA"},
	    {0x06, "PROG02", "PROG02"},
	    {0x05, "TESTWAIT", "TESTWAIT"},
	    {0x15, "LibLoad", "LibLoad"},
	    {0x15, "TICSfile", "TICSfile"},
	    {0x00, "A", "A"},
	    {0x0C, "\x5b", "θ"},
	    {0x1B, "Z", "Z"},
	    {0x01, "\x5d\x00", "L1"},
	    {0x01, "\x5d\x05", "L6"},
	    {0x0D,
	        "\x5d"
	        "ABC",
	        "ʟABC"},
	    {0x01, "ABC", "ʟABC"},
	    {0x01,
	        "\x5d\x5b"
	        "1",
	        "ʟθ1"},
	    {0x02, "\x5c\x01", "[B]"},
	    {0x02, "\x5c\x09", "[J]"},
	    {0x03, "\x5e\x10", "Y1"},
	    {0x03, "\x5e\x19", "Y0"},
	    {0x0B, "\x5e\x20", "X1T"},
	    {0x03, "\x5e\x2b", "Y6T"},
	    {0x03, "\x5e\x45", "r6"},
	    {0x03, "\x5e\x82", "w"},
	    {0x04, "\xaa\x00", "Str1"},
	    {0x04, "\xaa\x09", "Str0"},
	    {0x07, "\x60\x00", "Pic1"},
	    {0x08, "\x61\x09", "GDB0"},
	    {0x1A, "\x3c\x00", "Image1"},
	    {0x1A, "\x3c\x09", "Image0"},
	    {0x01, "\x5d\x40", "IDList"},
	    {0x0F, "Window", "Window"},
	    {0x10, "RclWindw", "RclWindw"},
	    {0x11, "TblSet", "TblSet"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.spelled);
		EXPECT_EQ(shown(c.type, c.bytes), c.spelled);
		if (c.type >= 0x0F && c.type <= 0x11)
			continue;
		unsigned char got[8];
		std::string spelled = c.spelled;
		if (c.type == 0x01 && c.bytes == "ABC")
			continue; // typed back with its 5D
		EXPECT_EQ(namefield(c.type, spelled, got).fit, Fit::exact);
		EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 8),
		    field(c.bytes));
	}
}

// A French calculator spells pictures, graph databases and strings its
// own way: those names show so in French and are typed so, beside the
// English ones; every other language shows and takes the English ones.
TEST(Names, FrenchSpellings)
{
	const struct {
		int type;
		std::string bytes;
		const char* french;
		const char* english;
	} cases[] = {
	    {0x07, "\x60\x00", "Img1", "Pic1"},
	    {0x07, "\x60\x08", "Img9", "Pic9"},
	    {0x07, "\x60\x09", "Img0", "Pic0"},
	    {0x08, "\x61\x00", "BDG1", "GDB1"},
	    {0x08, "\x61\x09", "BDG0", "GDB0"},
	    {0x04, "\xaa\x00", "Chaine1", "Str1"},
	    {0x04, "\xaa\x08", "Chaine9", "Str9"},
	    {0x04, "\xaa\x09", "Chaine0", "Str0"},
	    {0x1A, "\x3c\x00", "Image1", "Image1"},
	    {0x01, "\x5d\x00", "L1", "L1"},
	    {0x03, "\x5e\x10", "Y1", "Y1"},
	};
	auto typed = [](int type, const std::string& name, const char* language,
	                 Fit fit, const std::string& bytes) {
		SCOPED_TRACE(name + " in \"" + language + "\"");
		unsigned char got[8];
		EXPECT_EQ(namefield(type, name, got, language).fit, fit);
		EXPECT_EQ(
		    std::string(reinterpret_cast<char*>(got), 8), field(bytes));
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.french);
		std::string f = field(c.bytes);
		auto bytes = reinterpret_cast<const unsigned char*>(f.data());
		EXPECT_EQ(shownname(c.type, bytes, "fr"), c.french);
		for (const char* other :
		    {"", "en", "de", "nl", "es", "pt", "sv"})
			EXPECT_EQ(shownname(c.type, bytes, other), c.english);
		typed(c.type, c.french, "fr", Fit::exact, c.bytes);
		typed(c.type, c.english, "fr", Fit::exact, c.bytes);
		typed(c.type, c.english, "de", Fit::exact, c.bytes);
	}
	typed(0x07, "img3", "fr", Fit::exact, "\x60\x02");
	typed(0x04, " CHAINE5 ", "fr", Fit::exact, "\xaa\x04");
	// Only where the calculator speaks French.
	typed(0x07, "Img1", "", Fit::wrong, "Img1");
	typed(0x08, "BDG1", "de", Fit::wrong, "BDG1");
	// And only for its own type.
	typed(0x08, "Img1", "fr", Fit::wrong, "Img1");
	typed(0x07, "Img11", "fr", Fit::wrong, "Img11");
}

// Bytes no spelling covers are shown as bytes.
TEST(Names, OtherBytesShownAsBytes)
{
	EXPECT_EQ(shown(0x04, "\xaa\x0c"), "\\xAA\\x0C");
	EXPECT_EQ(shown(0x07, "MYPIC"), "MYPIC");
	EXPECT_EQ(shown(0x05,
	              "\x01"
	              "AB"),
	    "\\x01AB");
	EXPECT_EQ(shown(0x02, std::string("\x5c\x00\x01", 3)), "\\\\x00\\x01");
	EXPECT_EQ(shown(0x30,
	              "\x5b"
	              "A"),
	    "θA");
}

// How typed names fit each type: what needs Rename anyway, why, where the
// character that makes it so is, and the bytes each gives.
TEST(Names, TypedNamesFitOrNot)
{
	const struct {
		int type;
		const char* typed;
		Fit fit;
		std::string bytes;
		Flaw flaw = Flaw::none;
		std::size_t at = 0, length = 0;
	} cases[] = {
	    {0x05, "WORLD", Fit::exact, "WORLD"},
	    {0x05, "θETA", Fit::exact,
	        "\x5b"
	        "ETA"},
	    {0x05, "ΘΘ", Fit::exact, "\x5b\x5b"},
	    {0x05, "ABCDEFGHIJ", Fit::exact, "ABCDEFGH"},
	    {0x05, "ABCDEFG1é", Fit::exact, "ABCDEFG1"},
	    {0x05, "  GAME ", Fit::exact, "GAME"},
	    {0x05, "game", Fit::wrong, "game", Flaw::character, 0, 1},
	    {0x05, "MY GAME", Fit::wrong, "MY GAME", Flaw::space, 2, 1},
	    {0x05, "9LIVES", Fit::wrong, "9LIVES", Flaw::digit, 0, 1},
	    {0x05, "ÉCOLE", Fit::wrong,
	        "\xc3\x89"
	        "COLE",
	        Flaw::character, 0, 2},
	    {0x05, " HI!", Fit::wrong, "HI!", Flaw::character, 3, 1},
	    {0x06, "AB\xf0\x9f\x98\x80", Fit::wrong, "AB\xf0\x9f\x98\x80",
	        Flaw::character, 2, 4},
	    {0x05, "θé", Fit::wrong, "\x5b\xc3\xa9", Flaw::character, 2, 2},
	    {0x05, "ABCDEFGé", Fit::wrong, "ABCDEFG\xc3", Flaw::character, 7,
	        2},
	    {0x05, "", Fit::wrong, "", Flaw::empty},
	    {0x05, "   ", Fit::wrong, "", Flaw::empty},
	    {0x15, "LibLoad", Fit::exact, "LibLoad"},
	    {0x17, "mygroup", Fit::exact, "mygroup"},
	    // An application variable's name is its program's to choose, of
	    // any characters that show: a digit first, _, a space.
	    {0x15, "GIRL_150", Fit::exact, "GIRL_150"},
	    {0x15, "00", Fit::exact, "00"},
	    {0x15, "5Z", Fit::exact, "5Z"},
	    {0x15, "my file", Fit::exact, "my file"},
	    {0x15, "été", Fit::wrong, "\xc3\xa9t\xc3\xa9", Flaw::character, 0,
	        2},
	    {0x17, "my group", Fit::wrong, "my group", Flaw::space, 2, 1},
	    {0x17, "1ST", Fit::wrong, "1ST", Flaw::digit, 0, 1},
	    {0x07, "MYPIC", Fit::wrong, "MYPIC", Flaw::rule},
	    {0x07, "pic3", Fit::exact, "\x60\x02"},
	    {0x1A, "image2", Fit::exact, "\x3c\x01"},
	    {0x1A, "A", Fit::wrong, "A", Flaw::rule},
	    {0x04, "Str0", Fit::exact, "\xaa\x09"},
	    {0x01, "L2", Fit::exact, "\x5d\x01"},
	    {0x01, "L\xe2\x82\x81", Fit::exact, "\x5d\x00"}, // L₁
	    {0x01, "IDList", Fit::exact, "\x5d\x40"},
	    {0x03, "Y\xe2\x82\x81", Fit::exact, "\x5e\x10"},             // Y₁
	    {0x03, "X\xe2\x82\x81\xe1\xb4\x9b", Fit::exact, "\x5e\x20"}, // X₁ᴛ
	    {0x03, "r\xe2\x82\x81", Fit::exact, "\x5e\x40"},             // r₁
	    {0x01, "ʟNAMES", Fit::exact,
	        "\x5d"
	        "NAMES"},
	    {0x01, "NAMES", Fit::exact,
	        "\x5d"
	        "NAMES"},
	    {0x01, "TOOLONG", Fit::wrong, "TOOLONG", Flaw::rule},
	    {0x01, "1A", Fit::wrong, "1A", Flaw::rule},
	    {0x02, "[K]", Fit::wrong, "[K]", Flaw::rule},
	    // A name none of the type's can be: its character no name of
	    // the type shows, named.
	    {0x04, "Chaîne2", Fit::wrong, "Cha\xc3\xaene2", Flaw::character, 3,
	        2},
	    {0x04, "Str 1", Fit::wrong, "Str 1", Flaw::space, 3, 1},
	    {0x02, "[A]!", Fit::wrong, "[A]!", Flaw::character, 3, 1},
	    {0x00, " é", Fit::wrong, "\xc3\xa9", Flaw::character, 1, 2},
	    {0x01, "ʟAB_", Fit::wrong,
	        "\xca\x9f"
	        "AB_",
	        Flaw::character, 4, 1},
	    {0x00, "b", Fit::exact, "B"},
	    {0x00, "AB", Fit::wrong, "AB", Flaw::rule},
	    {0x0F, "Window", Fit::fixed, "Window"},
	    {0x11, "X", Fit::fixed, "X"},
	    {0x30, "ANY one", Fit::exact, "ANY one"},
	    {0x30, "\x01", Fit::wrong, "\x01", Flaw::character, 0, 1},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.typed);
		unsigned char got[8];
		Naming naming = namefield(c.type, c.typed, got);
		EXPECT_EQ(naming.fit, c.fit);
		EXPECT_EQ(naming.flaw, c.flaw);
		EXPECT_EQ(naming.at, c.at);
		EXPECT_EQ(naming.length, c.length);
		EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 8),
		    field(c.bytes));
	}
}

// How many bytes of the field a typed name fills, which the page counts:
// a token's two, whatever it is spelled with.
TEST(Names, BytesHeld)
{
	const struct {
		int type;
		const char* typed;
		const char* language;
		std::size_t held;
	} cases[] = {
	    {0x05, "WORLD", "", 5},
	    {0x05, "θETA", "", 4},
	    {0x05, "ABCDEFGHIJ", "", 8},
	    {0x05, "", "", 0},
	    {0x07, "Img3", "fr", 2},
	    {0x07, "MYPIC", "", 5},
	    {0x04, "Chaîne2", "fr", 8},
	    {0x01, "L\xe2\x82\x81", "", 2}, // L₁
	    {0x01, "ʟNAMES", "", 6},
	    {0x01, "NAMES", "", 6},
	    {0x00, "b", "", 1},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.typed);
		unsigned char got[8];
		EXPECT_EQ(
		    namefield(c.type, c.typed, got, c.language).held, c.held);
	}
}

// Codes the page words: each type's kind and the rule of its names.
TEST(Names, KindsAndRules)
{
	const struct {
		int type;
		const char* kind;
		const char* rule;
	} cases[] = {
	    {0x05, "program", "program"},
	    {0x06, "protectedprogram", "program"},
	    {0x00, "number", "number"},
	    {0x1C, "number", "number"},
	    {0x0D, "list", "list"},
	    {0x0B, "equation", "equation"},
	    {0x07, "picture", "picture"},
	    {0x1A, "image", "image"},
	    {0x10, "rclwindw", "rclwindw"},
	    {0x15, "appvar", "appvar"},
	    {0x17, "group", "group"},
	    {0x13, "backup", "none"},
	    {0x30, "variable", "any"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.type);
		EXPECT_STREQ(kindname(c.type), c.kind);
		EXPECT_STREQ(namerule(c.type), c.rule);
	}
}

} // namespace
