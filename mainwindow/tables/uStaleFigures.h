#pragma once
// Figures kept on the screen from before the trade link went down: they are
// drawn grey and say so in their tooltip until a fresh answer replaces them.

#include <QColor>

class QLineEdit;

namespace fxdesk {

inline constexpr char kStaleFiguresHint[] = "与交易服务器通信中断前的数据，连接恢复并重新查询后更新";

// The colour of a stale figure's text.
QColor StaleFigureColor();
// Shows the edit's figure as stale (grey text, the hint as its tooltip) or
// as current again (the text colour it inherits, no tooltip). An edit whose
// style sheet names its colour sets that colour itself (see TFundBar).
void ShowFigureStale(QLineEdit& edit, bool stale);

}  // namespace fxdesk
