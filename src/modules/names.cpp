#include "names.h"

#include "format.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// An equation (0B is the newer form of 03) names itself as 03 does.
int
basetype(int type)
{
	return type == 0x0B ? 0x03 : type;
}

// The names a type spells with two bytes: a first byte, and a second
// that counts up from 'from' through the list.
struct Tokens {
	int type;
	unsigned char first, from;
	const char* names[12];
};

const Tokens tokens[] = {
    {0x01, 0x5D, 0x00, {"L1", "L2", "L3", "L4", "L5", "L6"}},
    {0x0D, 0x5D, 0x00, {"L1", "L2", "L3", "L4", "L5", "L6"}},
    {0x02, 0x5C, 0x00,
        {"[A]", "[B]", "[C]", "[D]", "[E]", "[F]", "[G]", "[H]", "[I]", "[J]"}},
    {0x03, 0x5E, 0x10,
        {"Y1", "Y2", "Y3", "Y4", "Y5", "Y6", "Y7", "Y8", "Y9", "Y0"}},
    {0x03, 0x5E, 0x20,
        {"X1T", "Y1T", "X2T", "Y2T", "X3T", "Y3T", "X4T", "Y4T", "X5T", "Y5T",
            "X6T", "Y6T"}},
    {0x03, 0x5E, 0x40, {"r1", "r2", "r3", "r4", "r5", "r6"}},
    {0x03, 0x5E, 0x80, {"u", "v", "w"}},
    {0x04, 0xAA, 0x00,
        {"Str1", "Str2", "Str3", "Str4", "Str5", "Str6", "Str7", "Str8", "Str9",
            "Str0"}},
    {0x07, 0x60, 0x00,
        {"Pic1", "Pic2", "Pic3", "Pic4", "Pic5", "Pic6", "Pic7", "Pic8", "Pic9",
            "Pic0"}},
    {0x08, 0x61, 0x00,
        {"GDB1", "GDB2", "GDB3", "GDB4", "GDB5", "GDB6", "GDB7", "GDB8", "GDB9",
            "GDB0"}},
    {0x1A, 0x3C, 0x00,
        {"Image1", "Image2", "Image3", "Image4", "Image5", "Image6", "Image7",
            "Image8", "Image9", "Image0"}},
    {0x01, 0x5D, 0x40, {"IDList"}},
};

// The names that a calculator set to another language spells its own way,
// one table for each language: the same bytes as the lists above, other
// letters. A language with no table spells every name as in English.
const Tokens french[] = {
    {0x04, 0xAA, 0x00,
        {"Chaine1", "Chaine2", "Chaine3", "Chaine4", "Chaine5", "Chaine6",
            "Chaine7", "Chaine8", "Chaine9", "Chaine0"}},
    {0x07, 0x60, 0x00,
        {"Img1", "Img2", "Img3", "Img4", "Img5", "Img6", "Img7", "Img8", "Img9",
            "Img0"}},
    {0x08, 0x61, 0x00,
        {"BDG1", "BDG2", "BDG3", "BDG4", "BDG5", "BDG6", "BDG7", "BDG8", "BDG9",
            "BDG0"}},
};

struct Spellings {
	const char* language;
	const Tokens* begin;
	const Tokens* end;
};

const Spellings spellings[] = {
    {"fr", std::begin(french), std::end(french)},
};

// The language's own names, first, then the English ones, which every
// language takes when typed.
std::vector<const Tokens*>
tokensof(int type, const std::string& language)
{
	std::vector<const Tokens*> found;
	for (const Spellings& s : spellings)
		if (language == s.language)
			for (const Tokens* t = s.begin; t != s.end; t++)
				if (t->type == basetype(type))
					found.push_back(t);
	for (const Tokens& t : tokens)
		if (t.type == basetype(type))
			found.push_back(&t);
	return found;
}

// Types whose one name is fixed.
const char*
fixedname(int type)
{
	switch (type) {
	case 0x0F:
		return "Window";
	case 0x10:
		return "RclWindw";
	case 0x11:
		return "TblSet";
	default:
		return nullptr;
	}
}

bool
isnumber(int type)
{
	// Real and complex, and the CE's fractions, radicals and multiples of
	// pi; 19 is a folder and 1A an image.
	return type == 0x00 || type == 0x0C || type == 0x18 ||
	    (type >= 0x1B && type <= 0x21);
}

bool
islist(int type)
{
	return type == 0x01 || type == 0x0D;
}

bool
hastokens(int type)
{
	return !tokensof(type, "").empty();
}

constexpr unsigned char theta = 0x5B;

bool
isletter(unsigned char c)
{
	return (c >= 'A' && c <= 'Z') || c == theta;
}

bool
isdigit(unsigned char c)
{
	return c >= '0' && c <= '9';
}

// Whether the n bytes at p are a calculator name: 1 to most letters,
// digits and θ, no digit first.
bool
calculatorname(const unsigned char* p, std::size_t n, std::size_t most)
{
	if (n == 0 || n > most || !isletter(p[0]))
		return false;
	for (std::size_t i = 1; i < n; i++)
		if (!isletter(p[i]) && !isdigit(p[i]))
			return false;
	return true;
}

// The length of field's name: up to its first zero byte.
std::size_t
lengthof(const unsigned char* field)
{
	std::size_t n = 0;
	while (n < namelen && field[n] != 0)
		n++;
	return n;
}

bool
zerosfrom(const unsigned char* field, std::size_t from)
{
	for (std::size_t i = from; i < namelen; i++)
		if (field[i] != 0)
			return false;
	return true;
}

// Bytes as the calculator's characters: θ for 5B if theta, printable
// ASCII as it is, anything else as \xHH.
std::string
spell(const unsigned char* p, std::size_t n, bool withtheta)
{
	static const char hex[] = "0123456789ABCDEF";
	std::string text;
	for (std::size_t i = 0; i < n; i++) {
		unsigned char c = p[i];
		if (c == theta && withtheta)
			text += "\xce\xb8";
		else if (c >= 0x20 && c < 0x7F)
			text += static_cast<char>(c);
		else
			text += {'\\', 'x', hex[c >> 4], hex[c & 15]};
	}
	return text;
}

// A name typed in UTF-8 as bytes: θ and Θ as the calculator's 5B.
bool
istheta(const std::string& name, std::size_t i)
{
	return name.compare(i, 2, "\xce\xb8") == 0 ||
	    name.compare(i, 2, "\xce\x98") == 0;
}

std::string
typedbytes(const std::string& name)
{
	std::string bytes;
	for (std::size_t i = 0; i < name.size(); i++) {
		if (istheta(name, i)) {
			bytes += static_cast<char>(theta);
			i++;
		} else {
			bytes += name[i];
		}
	}
	return bytes;
}

// The subscripts that the calculator and link software show in names
// (Y₁, L₁, X₁ᴛ) as the digits and letters they stand for.
std::string
withoutsubscripts(const std::string& name)
{
	std::string plain;
	for (std::size_t i = 0; i < name.size(); i++) {
		unsigned char next = i + 2 < name.size() ? name[i + 2] : 0;
		if (name.compare(i, 2, "\xe2\x82") == 0 && next >= 0x80 &&
		    next <= 0x89) {
			plain += static_cast<char>('0' + next - 0x80);
			i += 2;
		} else if (name.compare(i, 3, "\xe1\xb4\x9b") == 0) {
			plain += 'T';
			i += 2;
		} else {
			plain += name[i];
		}
	}
	return plain;
}

// The bytes of the UTF-8 character that starts with c, as far as there
// are any.
std::size_t
utf8length(unsigned char c, std::size_t left)
{
	std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
	return std::min(n, left);
}

// Puts bytes in the field, as far as it holds them: how many it put.
std::size_t
fill(unsigned char field[8], const std::string& bytes)
{
	std::size_t n = std::min(bytes.size(), namelen);
	std::memset(field, 0, namelen);
	std::memcpy(field, bytes.data(), n);
	return n;
}

bool
sameletters(const std::string& a, const char* b)
{
	std::size_t n = std::strlen(b);
	if (a.size() != n)
		return false;
	for (std::size_t i = 0; i < n; i++) {
		auto lower = [](char c) {
			return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
		};
		if (lower(a[i]) != lower(b[i]))
			return false;
	}
	return true;
}

// Which characters a name of type may hold, beyond A to Z, θ, and digits
// after the first.
enum class Letters {
	capitals,  // a program's: nothing more
	lowercase, // a group's: a to z too
	// An application variable's, and a type's of no other rule: any
	// ASCII character that shows, a digit first too. The program that
	// makes an application variable names it, and finds it by that name:
	// "GIRL_150", "00".
	printable,
};

Letters
lettersof(int type)
{
	switch (type) {
	case 0x05:
	case 0x06:
		return Letters::capitals;
	case 0x17:
		return Letters::lowercase;
	default:
		return Letters::printable;
	}
}

bool
takes(Letters letters, unsigned char c, bool first)
{
	if (letters == Letters::printable)
		return c >= 0x20 && c < 0x7F;
	return isletter(c) || (!first && isdigit(c)) ||
	    (letters == Letters::lowercase && c >= 'a' && c <= 'z');
}

// The first character of name, as far as the field keeps it, that a name
// of letters cannot hold; the wrong naming, or an exact one.
Naming
judged(const std::string& name, std::size_t from, Letters letters)
{
	std::size_t kept = 0;
	for (std::size_t i = 0; i < name.size() && kept < namelen;) {
		unsigned char c = name[i];
		std::size_t n = utf8length(c, name.size() - i);
		bool ok = istheta(name, i) || takes(letters, c, kept == 0);
		if (!ok) {
			Flaw flaw = c == ' ' ? Flaw::space
			    : isdigit(c)     ? Flaw::digit
			                     : Flaw::character;
			return {Fit::wrong, flaw, from + i, n, 0};
		}
		kept += istheta(name, i) ? 1 : n;
		i += n;
	}
	return {Fit::exact, Flaw::none, 0, 0, 0};
}

// Whether the UTF-8 character at i in name is one a name of type can show:
// a letter, a digit, θ, a subscript (L₁, X₁ᴛ), a list's ʟ, or any other
// character of the type's names in language ("[" of "[A]").
bool
spellable(int type, const std::string& name, std::size_t i, std::size_t n,
    const std::string& language)
{
	unsigned char c = name[i];
	if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isdigit(c) ||
	    istheta(name, i) || name.compare(i, 3, "\xe1\xb4\x9b") == 0 ||
	    (name.compare(i, 2, "\xe2\x82") == 0 && n == 3 &&
	        static_cast<unsigned char>(name[i + 2]) >= 0x80 &&
	        static_cast<unsigned char>(name[i + 2]) <= 0x89) ||
	    (islist(type) && name.compare(i, 2, "\xca\x9f") == 0))
		return true;
	const std::string character = name.substr(i, n);
	for (const Tokens* t : tokensof(type, language))
		for (const char* spelled : t->names)
			if (spelled != nullptr &&
			    std::strstr(spelled, character.c_str()) != nullptr)
				return true;
	return false;
}

// A name that is none of the names of type: the space or the first
// character in it that no such name can show, if any, so that the page
// can say which; else the rule alone.
Naming
unnamed(int type, const std::string& name, std::size_t from,
    const std::string& language)
{
	for (std::size_t i = 0; i < name.size();) {
		std::size_t n = utf8length(name[i], name.size() - i);
		if (name[i] == ' ')
			return {Fit::wrong, Flaw::space, from + i, 1, 0};
		if (!spellable(type, name, i, n, language))
			return {Fit::wrong, Flaw::character, from + i, n, 0};
		i += n;
	}
	return {Fit::wrong, Flaw::rule, 0, 0, 0};
}

} // namespace

const char*
kindname(int type)
{
	if (isnumber(type))
		return "number";
	if (islist(type))
		return "list";
	switch (basetype(type)) {
	case 0x02:
		return "matrix";
	case 0x03:
		return "equation";
	case 0x04:
		return "string";
	case 0x05:
		return "program";
	case 0x06:
		return "protectedprogram";
	case 0x07:
		return "picture";
	case 0x08:
		return "gdb";
	case 0x0F:
		return "window";
	case 0x10:
		return "rclwindw";
	case 0x11:
		return "tblset";
	case backuptype:
		return "backup";
	case 0x15:
		return "appvar";
	case 0x17:
		return "group";
	case 0x1A:
		return "image";
	default:
		return "variable";
	}
}

const char*
namerule(int type)
{
	if (type == backuptype)
		return "none";
	if (basetype(type) == 0x06)
		return "program";
	const char* kind = kindname(type);
	return std::strcmp(kind, "variable") == 0 ? "any" : kind;
}

std::string
shownname(int type, const unsigned char field[8], const std::string& language)
{
	if (type == backuptype)
		return "";
	if (const char* fixed = fixedname(type))
		return fixed;
	for (const Tokens* t : tokensof(type, language))
		if (field[0] == t->first && field[1] >= t->from &&
		    zerosfrom(field, 2)) {
			std::size_t i = field[1] - t->from;
			if (i < sizeof t->names / sizeof t->names[0] &&
			    t->names[i] != nullptr)
				return t->names[i];
		}
	std::size_t n = lengthof(field);
	if (islist(type)) {
		// Some files store a named list's letters without the 5D.
		const unsigned char* letters =
		    field[0] == 0x5D ? field + 1 : field;
		std::size_t count = field[0] == 0x5D ? n - (n > 0) : n;
		if (zerosfrom(field, n) && calculatorname(letters, count, 5))
			return "\xca\x9f" + spell(letters, count, true);
	}
	if (isnumber(type) && n == 1 && isletter(field[0]) &&
	    zerosfrom(field, 1))
		return spell(field, 1, true);
	// A program's and most other names are characters up to the first
	// zero; a token-named type that holds none of its tokens is shown as
	// its bytes, all but the zeros that pad them.
	if (!hastokens(type) && !isnumber(type) && !islist(type))
		return spell(field, n, true);
	std::size_t used = namelen;
	while (used > 0 && field[used - 1] == 0)
		used--;
	return spell(field, used, false);
}

Naming
namefield(int type, const std::string& typed, unsigned char field[8],
    const std::string& language)
{
	// Spaces at either end never reach the field.
	std::size_t from = typed.find_first_not_of(' ');
	std::string name = from == std::string::npos
	    ? ""
	    : typed.substr(from, typed.find_last_not_of(' ') - from + 1);
	std::string bytes = typedbytes(name);
	// Nor do those that cutting to 8 bytes leaves at the end.
	if (bytes.size() > namelen)
		bytes.erase(bytes.find_last_not_of(' ', namelen - 1) + 1);
	std::size_t held = fill(field, bytes);
	// Each answer says how much of the field the name fills.
	auto filled = [&held](Naming naming) {
		naming.held = held;
		return naming;
	};
	if (type == backuptype)
		return filled({Fit::none, Flaw::none, 0, 0, 0});
	if (fixedname(type) != nullptr)
		return filled({Fit::fixed, Flaw::none, 0, 0, 0});
	if (bytes.empty())
		return filled({Fit::wrong, Flaw::empty, 0, 0, 0});
	const Naming exact{Fit::exact, Flaw::none, 0, 0, 0};
	std::string plain = withoutsubscripts(name);
	for (const Tokens* t : tokensof(type, language))
		for (std::size_t i = 0;
		     i < sizeof t->names / sizeof t->names[0] &&
		     t->names[i] != nullptr;
		     i++)
			if (sameletters(plain, t->names[i])) {
				held = fill(field,
				    {static_cast<char>(t->first),
				        static_cast<char>(t->from + i)});
				return filled(exact);
			}
	auto letters = reinterpret_cast<const unsigned char*>(bytes.data());
	if (islist(type)) {
		// The calculator's small ʟ before a named list may be left out.
		std::string named = bytes.compare(0, 2, "\xca\x9f") == 0
		    ? bytes.substr(2)
		    : bytes;
		auto p = reinterpret_cast<const unsigned char*>(named.data());
		if (!calculatorname(p, named.size(), 5))
			return filled(unnamed(type, name, from, language));
		held = fill(field, "\x5d" + named);
		return filled(exact);
	}
	if (isnumber(type)) {
		unsigned char c = bytes.size() == 1 ? letters[0] : 0;
		if (c >= 'a' && c <= 'z')
			c = static_cast<unsigned char>(c - 'a' + 'A');
		if (!isletter(c))
			return filled(unnamed(type, name, from, language));
		held = fill(field, std::string(1, static_cast<char>(c)));
		return filled(exact);
	}
	if (hastokens(type))
		return filled(unnamed(type, name, from, language));
	// A longer name is cut to the 8 bytes the field holds; what they
	// spell is the name.
	return filled(judged(name, from, lettersof(type)));
}
