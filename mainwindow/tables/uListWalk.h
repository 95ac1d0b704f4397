#pragma once
// A paged order list asked whole. The back end answers the orders query a
// page at a time, each page from the position the last one ended at, and
// pages either from its oldest orders or from its newest; the request
// cannot choose. So a refill of the list (the refresh key, the page key, the
// timer, the query after a cancel or a report) asks the first page and then
// each next one, until a page comes back short: the list is complete, and
// it reads newest first whichever way the back end pages, the newest order
// on top. The pages are written into a stage out of sight; the list shown
// changes once, when the last page is in: the order the trader highlighted
// stays highlighted wherever its row goes (none when it has left the list),
// and the rows in view stay where they were (TViewAnchor).
//
// One page of a walk is on its way at a time, so that the answers never
// cross; the next page is asked as soon as a page is in, before that page
// is written, so that writing it costs the trader no wait. A refill asked
// meanwhile (a report of an order the pages asked already may not hold)
// runs once the walk on its way has shown its list; a page that never comes
// is given up after kAnswerWaitMs. When the link the pages come on goes
// down, no page on its way will ever come: the walk is given up at once,
// and the refills asked until the link is back wait for it. Main thread
// only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

using platform::ui::StringGrid;

// Shows the rows of stage in grid, the whole list in one go: ordered by the
// whole number in the column byColumn, the highest first; the selection
// kept by its order (none when the order is gone) and the rows in view
// kept in place. hint becomes the grid's page hint, its tag 0.
void ShowWholeList(StringGrid& grid, StringGrid& stage, std::string_view byColumn, std::string_view hint);

class TListWalk {
 public:
  // Rows a page of the orders query asks for: a shorter page is the last.
  static constexpr int kPageRows = 50;
  // A back end whose positions never end stops here (20,000 orders); the
  // list then shows what came, and Down on its last row asks on.
  static constexpr int kMostPages = 400;
  static constexpr std::uint32_t kAnswerWaitMs = 10000;

  using Tick = std::function<std::uint32_t()>;
  // byColumn: the column whose number lists the rows (the order number).
  TListWalk(Tick tick, std::string byColumn);
  ~TListWalk();
  TListWalk(const TListWalk&) = delete;
  TListWalk& operator=(const TListWalk&) = delete;

  // A refill of the list that grid shows (null: no list shows the answers,
  // which are asked for what else they bring). True when the first page is
  // to be asked now; false while a page is on its way: the walk runs after
  // the one on its way (several such refills make one).
  bool Start(StringGrid* grid);
  // Clears the stage of a walk just started (Start, or a refill that waited
  // and is asked by Answered): called once its first page is asked, so that
  // the clearing runs while the page is on its way. Target does it for a
  // caller that did not.
  void PrepareStage();
  // The grid an answer meant for shown is written into: the stage while a
  // page of a walk is on its way, shown itself otherwise (a page the
  // trader's Down asked).
  StringGrid& Target(StringGrid& shown);
  // Before an answer is written (Target): when it is a full page of the
  // walk on its way to shown and the position it ends at (lastPosition, the
  // hint its fill leaves) is a new one, the position of the next page, to be
  // asked at once, so that its round trip runs while this page is written;
  // none otherwise. The page then counts as on its way, and Answered for
  // this answer asks nothing more.
  std::optional<std::string> AskAhead(StringGrid* shown, int answerRows, std::string_view lastPosition);
  // After an answer was written (Target) and the reports that overtook it
  // laid over it: shown is the grid it was meant for (null: it failed or no
  // list shows it), answerRows its row count. The position of the page to
  // ask next ("" the first page of a walk asked meanwhile), or none: the
  // walk is over, and the grid shows the whole list when it came to its
  // end.
  std::optional<std::string> Answered(StringGrid* shown, int answerRows);
  // A page of a walk is on its way.
  bool Waiting() const { return waiting_; }
  // The link the pages come on went down: the walk on its way is given up
  // (the list shows what it showed), and Start asks nothing until LinkBack;
  // the refills asked meanwhile, and one that waited behind the walk, make
  // one that waits for the link.
  void LinkLost();
  // The link is back: Start asks again. The refill that waited for the
  // link runs as the next one: the refill the link's return asks (every
  // list again) takes it along.
  void LinkBack();

 private:
  void Restage(StringGrid* grid);
  void Sent();
  std::optional<std::string> StartQueued();

  Tick tick_;
  std::string byColumn_;
  StringGrid* grid_ = nullptr;
  std::unique_ptr<StringGrid> stage_;
  // The stage still holds the walk before's rows (PrepareStage clears it).
  bool stageStale_ = false;
  bool waiting_ = false;
  bool linkDown_ = false;
  // The walk was given up with its link: a page of it that still comes
  // goes to the stage, not into a list.
  bool givenUp_ = false;
  std::uint32_t sentAt_ = 0;
  // A refill asked while a page was on its way, for this grid.
  bool queued_ = false;
  StringGrid* queuedGrid_ = nullptr;
  int pages_ = 0;
  std::string lastHint_;
  // The next page was asked before this answer was written (AskAhead).
  bool askedAhead_ = false;
};

}  // namespace fxdesk
