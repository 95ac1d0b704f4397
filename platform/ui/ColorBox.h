#pragma once
// The colour lists of the settings dialogs: a drop-down list of the standard
// colours whose entries show a colour chip and the name users know ("红色")
// and hold the colour text the files keep ("clRed").

#include <string>
#include <string_view>

class QComboBox;

namespace platform::ui {

// Fills the list with the standard colours.
void fillColorBox(QComboBox& box);
// Chooses the entry of a colour text: the standard colour of that value (so
// "clred" and "$000000FF" choose 红色); a colour that is none of them gets an
// entry of its own that shows and keeps the text as it is; a text that is no
// colour chooses the colour text fallback instead.
void selectColorText(QComboBox& box, std::string_view text, std::string_view fallback);
// The colour text of the chosen entry, as the files keep it.
std::string colorBoxText(const QComboBox& box);

}  // namespace platform::ui
