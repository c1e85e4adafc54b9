// The errors of every class that reads or writes a traffic location file.
#pragma once

#include <exception>
#include <string>

namespace trf {

// A malformed source, a failed read or write, or an inconsistency: a fixed message and where it was raised.
class Assert_t : public std::exception {
public:
    Assert_t(char const* message, char const* file, unsigned short line);

    char const* what() const noexcept override { return mText.c_str(); }
    char const* Message() const { return mMessage; }
    char const* File() const { return mFile; }
    unsigned short Line() const { return mLine; }

private:
    char const* mMessage;
    char const* mFile;
    unsigned short mLine;
    std::string mText;  // The message, a newline, "At ", the file, ":" and the line.
};

// The caller's progress callback asked to stop.
class Abort_t : public std::exception {};

// Throws an Assert_t built from the other arguments unless `ok`.
void RuntimeErrorCheck(bool ok, char const* message, char const* file, unsigned short line);

}  // namespace trf
