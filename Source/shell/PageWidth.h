#pragma once
// The narrowest a page is shown in the main window: from this width on every page lays its toolbar
// and option strips out whole, and the main window is never made narrower than its side bar and
// this.
inline constexpr int PageLeastWidth = 600;
