#pragma once

#include "base/EraseMethods.h"

#include <vector>

namespace srm {

using Pass = base::OverwritePass;

// One method of the program's table (base/EraseMethods.h), as the tool's options choose it.
class Method
{
public:
    // The tool's default: the method that has no option letter of its own.
    constexpr Method() : m_method(&base::toolDefaultEraseMethod()) {}
    constexpr explicit Method(const base::EraseMethod &method) : m_method(&method) {}

    constexpr const base::EraseMethod &row() const { return *m_method; }
    constexpr const base::EraseMethod *operator->() const { return m_method; }
    friend constexpr bool operator==(Method a, Method b) { return a.m_method == b.m_method; }

    // The rows by the names callers that pick one by hand know them under; the tool itself goes
    // by the letters in the table.
    static const Method Single;
    static const Method ThreePass;
    static const Method SevenPass;
    static const Method Gutmann;

private:
    const base::EraseMethod *m_method;
};

inline constexpr Method Method::Single{base::eraseMethodForPassCount(1)};
inline constexpr Method Method::ThreePass{base::eraseMethodForPassCount(3)};
inline constexpr Method Method::SevenPass{base::eraseMethodForPassCount(7)};
inline constexpr Method Method::Gutmann{base::eraseMethodForPassCount(35)};

// The passes of a method, followed by a final pass of zeros when asked.
std::vector<Pass> passesFor(Method method, bool finalZeroPass);

} // namespace srm
