#pragma once
// The one e-mail format check of the sign-in, sign-up, support and forgotten-password forms. It accepts
// exactly what this expression accepts (ordinary, case-sensitive matching of the whole text):
//
//   ^(([^<>()[\]\\.,;:\s@"]+(\.[^<>()[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$
//
// written out as a linear scan, so that a long text costs no backtracking or recursion (std::regex recurses
// per character and would overflow the stack on a huge input).
#include <string_view>

namespace zk {

class EmailInputValidator {
public:
    EmailInputValidator() = delete;

    static bool IsEmail(std::string_view text);
};

}  // namespace zk
