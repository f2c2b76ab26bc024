#pragma once

namespace engine {

class ScrollView;

/// What a scroll view tells its owner: every change of its content offset (drag, inertia, bounce or a
/// call of `setContentOffset`) and every zoom. Not owned by the view; it must outlive the view or be
/// cleared with `setDelegate(nullptr)`.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

} // namespace engine
