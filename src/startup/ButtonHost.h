#pragma once

#include <QString>

namespace rzt {

// A window whose buttons the rights check may hide, found by name.
class ButtonHost
{
public:
    virtual ~ButtonHost();
    // Hides the button called name; false when the window has none.
    virtual bool hideButton(const QString &name) = 0;
};

} // namespace rzt
