#pragma once
// Where Tab goes in a form, as on a desktop: every enabled control that shows and takes the
// keyboard. The window controls keep their tab order; the windowless ones that take the
// keyboard (a skinned button, a link) stand among them where a reader's eye meets them.
#include <vector>

class TControl;
class TWinControl;

// The stops under Root in the order Tab takes them.
std::vector<TControl*> TabStops(TWinControl* Root);
