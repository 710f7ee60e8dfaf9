// The console program's front end: besides main, the help text and the
// comparison of the two file names' spellings.
#ifndef ZIRADA_ZIRADA_H
#define ZIRADA_ZIRADA_H

// Prints the help text.
void helpmsg();

// 1 when a and b are equal apart from the case of ASCII letters, else 0.
int strieql(const char* a, const char* b);

#endif
