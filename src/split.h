// A group taken apart: one variable file for each variable that a variable
// file holds, each to be renamed, sent or kept on its own. For the browser
// page; the console program renames any file and does not use it.
#ifndef ZIRADA_SPLIT_H
#define ZIRADA_SPLIT_H

#include <cstddef>
#include <string>
#include <vector>

enum class Split {
	done,
	notvariable, // not a variable file of the TI-83 family
	damaged,     // a variable file that inspect does not find intact
};

// The parts of the n bytes at bytes, one for each entry in order: the
// file's signature and comment as they are, that entry alone as it is
// (version and flag bytes too), and the data length and checksum for it.
// Of a damaged file, none.
Split split(
    const unsigned char* bytes, std::size_t n, std::vector<std::string>* parts);

#endif
