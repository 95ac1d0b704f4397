#pragma once
// UTF-8 texts to and from the Qt controls of the quick-entry dialogs.

#include <QString>
#include <string>

namespace fxdesk::quickentry {

inline QString q(const std::string& text) { return QString::fromStdString(text); }
inline std::string s(const QString& text) { return text.toStdString(); }

}  // namespace fxdesk::quickentry
