// The errors of the search-index trimmer. They carry no text: the source file and line name the failed check.
#pragma once

#include <exception>
#include <string>

namespace mdr {

// A damaged source, a failed read or write, or a check of the trimmer that failed.
class Exception_t : public std::exception {
public:
    Exception_t(char const* file, unsigned short line, std::string text = {});

    char const* what() const noexcept override { return mText.c_str(); }
    char const* File() const { return mFile; }
    unsigned short Line() const { return mLine; }

private:
    char const* mFile;
    unsigned short mLine;
    std::string mText;
};

// A request the trimmer cannot meet, such as a map id that the index does not hold.
class Assert_t : public Exception_t {
public:
    Assert_t(char const* file, unsigned short line) : Exception_t(file, line) {}
};

// The caller's progress callback asked to stop.
class Abort_t : public std::exception {};

// Throws Assert_t unless `ok`.
void Assert(bool ok, char const* file, unsigned short line);
// Throws Exception_t unless `ok`.
void Check(bool ok, char const* file, unsigned short line);

}  // namespace mdr
