// What the page asks of the modules that know files (src/modules/:
// inspect.h and names.h, and split.h, zip.h and unzip.h for the list of
// many), as functions it can call in the WebAssembly build. Each answers
// in JSON, in memory the page frees, and in codes only: the page has the
// words for them, in the reader's language.

#include "inspect.h"
#include "names.h"
#include "split.h"
#include "unzip.h"
#include "zip.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

std::string
quoted(const std::string& text)
{
	static const char hex[] = "0123456789abcdef";
	std::string q = "\"";
	for (unsigned char c : text) {
		if (c == '"' || c == '\\')
			q += {'\\', static_cast<char>(c)};
		else if (c < 0x20)
			q += {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
		else
			q += static_cast<char>(c);
	}
	return q + '"';
}

std::string
bytes(const unsigned char* p, std::size_t n)
{
	std::string list = "[";
	for (std::size_t i = 0; i < n; i++)
		list += (i > 0 ? "," : "") + std::to_string(p[i]);
	return list + "]";
}

char*
answer(const std::string& json)
{
	char* copy = static_cast<char*>(std::malloc(json.size() + 1));
	if (copy != nullptr)
		std::memcpy(copy, json.c_str(), json.size() + 1);
	return copy;
}

const char*
familyname(Family f)
{
	switch (f) {
	case Family::variable:
		return "variable";
	case Family::flash:
		return "flash";
	case Family::othercalc:
		return "othercalc";
	default:
		return "unknown";
	}
}

const char*
damagename(Damage d)
{
	switch (d) {
	case Damage::tooshort:
		return "tooshort";
	case Damage::novariables:
		return "novariables";
	case Damage::length:
		return "length";
	case Damage::entries:
		return "entries";
	case Damage::checksum:
		return "checksum";
	default:
		return "none";
	}
}

const char*
fitname(Fit f)
{
	switch (f) {
	case Fit::exact:
		return "exact";
	case Fit::wrong:
		return "wrong";
	case Fit::fixed:
		return "fixed";
	default:
		return "none";
	}
}

const char*
flawname(Flaw f)
{
	switch (f) {
	case Flaw::empty:
		return "empty";
	case Flaw::space:
		return "space";
	case Flaw::digit:
		return "digit";
	case Flaw::character:
		return "character";
	case Flaw::rule:
		return "rule";
	default:
		return "none";
	}
}

// The language that names are shown and typed in, as the page chose it
// ("fr"); English where it gave none.
std::string
spelledin(const char* language)
{
	return language == nullptr ? "" : language;
}

// How name (UTF-8), typed in language, fits a variable of type: {fit,
// flaw, at, length, held, field, shown}, at and length counting the bytes
// of name's UTF-8, held those of the field that the name fills.
std::string
naming(int type, const std::string& name, const std::string& language)
{
	unsigned char field[8];
	Naming fits = namefield(type, name, field, language);
	return std::string("{") + "\"fit\":" + quoted(fitname(fits.fit)) +
	    ",\"flaw\":" + quoted(flawname(fits.flaw)) +
	    ",\"at\":" + std::to_string(fits.at) +
	    ",\"length\":" + std::to_string(fits.length) +
	    ",\"held\":" + std::to_string(fits.held) +
	    ",\"field\":" + bytes(field, sizeof field) +
	    ",\"shown\":" + quoted(shownname(type, field, language)) + "}";
}

} // namespace

extern "C" {

// What the n bytes at file are: {family, what, damage, type, count, kind,
// rule, field, shown, language, again, ending}, the name shown in
// language (which the answer names), how that name fits the type typed
// back, as zirada_name answers it (the page starts a name box from it,
// and would ask at once), and the ending that link software gives such
// a file (".8xp"), or "".
EMSCRIPTEN_KEEPALIVE char*
zirada_inspect(const unsigned char* file, std::size_t n, const char* language)
{
	Inspection found = inspect(file, n);
	std::string spelled = spelledin(language);
	std::string shown = shownname(found.type, found.name, spelled);
	return answer(std::string("{") +
	    "\"family\":" + quoted(familyname(found.family)) +
	    ",\"what\":" + quoted(found.what) +
	    ",\"damage\":" + quoted(damagename(found.damage)) +
	    ",\"type\":" + std::to_string(found.type) +
	    ",\"count\":" + std::to_string(found.count) +
	    ",\"kind\":" + quoted(kindname(found.type)) +
	    ",\"rule\":" + quoted(namerule(found.type)) +
	    ",\"field\":" + bytes(found.name, sizeof found.name) +
	    ",\"shown\":" + quoted(shown) + ",\"language\":" + quoted(spelled) +
	    ",\"again\":" + naming(found.type, shown, spelled) +
	    ",\"ending\":" + quoted(ending(file, n)) + "}");
}

// How name (UTF-8), typed in language, fits a variable of type: naming's
// answer.
EMSCRIPTEN_KEEPALIVE char*
zirada_name(int type, const char* name, const char* language)
{
	return answer(naming(type, name, spelledin(language)));
}

// How the calculator set to language shows the name field at field of a
// variable of type: {shown}. A name kept as its bytes is said again in
// another language from them.
EMSCRIPTEN_KEEPALIVE char*
zirada_shown(int type, const unsigned char* field, const char* language)
{
	return answer("{\"shown\":" +
	    quoted(shownname(type, field, spelledin(language))) + "}");
}
}

// A group's variables and its parts, and one ZIP of many files: for the
// list of many files. The page words every code.
namespace {

std::string
bytes(const std::string& data)
{
	return bytes(
	    reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

const char*
splitname(Split s)
{
	switch (s) {
	case Split::done:
		return "done";
	case Split::notvariable:
		return "notvariable";
	case Split::unreadable:
		return "unreadable";
	default:
		return "damaged";
	}
}

// A name's key (see zip.h), as the browser's own Unicode tables give it:
// its canonical form, then case folded as near as JavaScript comes to
// Unicode's full folding, lower, upper, then lower case (ß, ẞ and SS as ss,
// ς as σ, ﬁ as fi), then composed: é as one code point or two are one.
// In memory the caller frees; null if none is left.
EM_JS(char*, browserkey, (const char* name), {
	const key = UTF8ToString(name)
	                .normalize("NFD")
	                .toLowerCase()
	                .toUpperCase()
	                .toLowerCase()
	                .normalize("NFC");
	const size = lengthBytesUTF8(key) + 1;
	const at = _malloc(size);
	if (at)
		stringToUTF8(key, at, size);
	return at;
});

std::string
keyof(const std::string& name)
{
	char* key = browserkey(name.c_str());
	// Without memory, the name itself: at worst two names that fold alike
	// are not numbered.
	if (key == nullptr)
		return name;
	std::string folded = key;
	std::free(key);
	return folded;
}

const char*
zippedname(Zipped z)
{
	switch (z) {
	case Zipped::done:
		return "done";
	case Zipped::toomany:
		return "toomany";
	case Zipped::toolarge:
		return "toolarge";
	default:
		return "badname";
	}
}

} // namespace

extern "C" {

// The variables that the n bytes at file hold, in order, if it is an
// intact variable file: {object, whole, entries: [{type, kind, rule,
// field, shown, ending}]}, each name shown in language; ending is that of
// a file of the one variable (".8xv"), or "". object says that they are
// those of a group object, and whole that they could all be read: a
// group object that is not whole lists those before the first that could
// not be.
EMSCRIPTEN_KEEPALIVE char*
zirada_entries(const unsigned char* file, std::size_t n, const char* language)
{
	Holding found = holding(file, n);
	std::string list;
	for (const Held& e : found.held)
		list += std::string(list.empty() ? "" : ",") +
		    "{\"type\":" + std::to_string(e.type) +
		    ",\"kind\":" + quoted(kindname(e.type)) +
		    ",\"rule\":" + quoted(namerule(e.type)) +
		    ",\"field\":" + bytes(e.name, sizeof e.name) +
		    ",\"shown\":" +
		    quoted(shownname(e.type, e.name, spelledin(language))) +
		    ",\"ending\":" +
		    quoted(extension(file, n, e.type, e.size)) + "}";
	return answer(std::string("{\"object\":") +
	    (found.object ? "true" : "false") + ",\"whole\":" +
	    (found.whole ? "true" : "false") + ",\"entries\":[" + list + "]}");
}

// One variable file for each of those variables, in the same order:
// {split, parts: [[bytes]]}; no parts unless split is "done".
EMSCRIPTEN_KEEPALIVE char*
zirada_split(const unsigned char* file, std::size_t n)
{
	std::vector<std::string> parts;
	Split s = split(file, n, &parts);
	std::string list;
	for (const std::string& part : parts)
		list += (list.empty() ? "" : ",") + bytes(part);
	return answer(std::string("{\"split\":") + quoted(splitname(s)) +
	    ",\"parts\":[" + list + "]}");
}

// A ZIP made piece by piece, so that the files' bytes are never gathered
// in this memory: for each file the page writes the header that
// zirada_zip_add gives, then the file's bytes; last, what zirada_zip_end
// gives, which frees the archive. Null if no memory is left.
EMSCRIPTEN_KEEPALIVE Zip*
zirada_zip_new()
{
	return new (std::nothrow) Zip(keyof);
}

// Adds the n bytes at file, named name (UTF-8) or as close as the archive
// allows: {zip, name, header}; nothing is added unless zip is "done".
EMSCRIPTEN_KEEPALIVE char*
zirada_zip_add(
    Zip* zip, const char* name, const unsigned char* file, std::size_t n)
{
	Added added = zip->add(name, crc32(file, n), n);
	return answer(std::string("{\"zip\":") +
	    quoted(zippedname(added.status)) + ",\"name\":" +
	    quoted(added.name) + ",\"header\":" + bytes(added.header) + "}");
}

// The archive's end, {tail}; the archive is freed.
EMSCRIPTEN_KEEPALIVE char*
zirada_zip_end(Zip* zip)
{
	std::string tail = zip->end();
	delete zip;
	return answer("{\"tail\":" + bytes(tail) + "}");
}
}

// The calculator files in a ZIP archive, taken out. The page words every
// code.
namespace {

const char*
openedname(Opened o)
{
	switch (o) {
	case Opened::done:
		return "done";
	case Opened::noend:
		return "noend";
	case Opened::toomany:
		return "toomany";
	case Opened::toolarge:
		return "toolarge";
	default:
		return "damaged";
	}
}

const char*
faultname(Fault f)
{
	static const char* const names[] = {"none", "encrypted", "method",
	    "toolarge", "mismatch", "cut", "damaged", "crc", "archive",
	    "deeper"};
	return names[static_cast<int>(f)];
}

} // namespace

extern "C" {

// Takes the calculator files out of the n bytes at archive, which the page
// may free at once: null if no memory is left.
EMSCRIPTEN_KEEPALIVE Unzipped*
zirada_unzip(const unsigned char* archive, std::size_t n)
{
	return new (std::nothrow) Unzipped(unzip(archive, n));
}

// What unzipped found: {opened, found: [{path, within, fault, method,
// opened, what, size, at}]}, every member in the archive's order; at is
// where the bytes of a calculator file taken out lie in this memory, size
// bytes, until zirada_unzip_free; 0 for any other.
EMSCRIPTEN_KEEPALIVE char*
zirada_unzipped(const Unzipped* unzipped)
{
	std::string list;
	for (const Found& f : unzipped->found)
		list += std::string(list.empty() ? "" : ",") +
		    "{\"path\":" + quoted(f.path) +
		    ",\"within\":" + quoted(f.within) +
		    ",\"fault\":" + quoted(faultname(f.fault)) +
		    ",\"method\":" + std::to_string(f.method) +
		    ",\"opened\":" + quoted(openedname(f.opened)) +
		    ",\"what\":" + quoted(f.what) +
		    ",\"size\":" + std::to_string(f.size) + ",\"at\":" +
		    std::to_string(f.calculator
		            ? reinterpret_cast<std::uintptr_t>(f.bytes.data())
		            : 0) +
		    "}";
	return answer(std::string("{\"opened\":") +
	    quoted(openedname(unzipped->opened)) + ",\"found\":[" + list +
	    "]}");
}

EMSCRIPTEN_KEEPALIVE void
zirada_unzip_free(Unzipped* unzipped)
{
	delete unzipped;
}
}
