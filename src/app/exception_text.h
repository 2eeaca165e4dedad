#pragma once
#include <QString>

#include <exception>

namespace kelmarin {

// What a failure says for a message: a standard exception's own text, else the unknown
// error's text in the UI language.
QString exception_text(const std::exception_ptr& e);

}  // namespace kelmarin
