#pragma once

#include "VELDO_KidsControlButton2.h"

#include "Ref.h"
#include "ScrollView.h"
#include "ScrollViewDelegate.h"
#include "Types.h"

#include <vector>

class VELDO_Store_Config;

/// The classic store's vertically scrolling icon grid: each catalogue section as a title bar over
/// rows of app icons with their titles under them, the first section at the top. It remembers which
/// icon the finger pressed and forgets it once the finger has scrolled the grid, so a scroll is never
/// a tap; the taps themselves are wired by the panel (the icons carry their `Icon` as user data,
/// title bars none). Only the first finger (id 0) counts. The grid holds its pictures. Main thread only.
/// Usage: `auto* grid = VELDO_Store_GridScrollViewLayer::create(area, Direction::VERTICAL);
///         grid->loadObjects(&config, packaged); panelNode->addChild(grid);`
class VELDO_Store_GridScrollViewLayer : public engine::ScrollView, public engine::ScrollViewDelegate {
public:
    using Images = std::vector<engine::RefPtr<VELDO_KidsControlButton2>>;

    static constexpr const char* kSectionImage = "store_sfondo_section.jpg";
    static constexpr const char* kScrollSound = "pong.mp3";
    static constexpr int kZOrder = 10;
    static constexpr float kIconFontSize = 35.f;
    static constexpr std::size_t kTitleMaxBytes = 16;
    static constexpr std::size_t kTitleKeepBytes = 13;
    static constexpr float kTapTravelShare = 0.1f;   ///< of the view's height

    static VELDO_Store_GridScrollViewLayer* create(const engine::Rect& rect, Direction direction);

    virtual bool initWithRect(const engine::Rect& rect, Direction direction);

    /// Lays the catalogue out (replacing any earlier layout). `packagedPictures`: picture names are
    /// packaged files, else pictures in the download directory.
    void loadObjects(const VELDO_Store_Config* config, bool packagedPictures);
    /// Every icon's press (gate bypassed): the icon this touch pressed.
    void pressedButton(engine::Ref* sender);

    [[nodiscard]] virtual int getCurrentObject() const { return m_currentObject; }
    virtual void setCurrentObject(int id) { m_currentObject = id; }
    [[nodiscard]] virtual std::vector<VELDO_KidsControlButton2*> getImages() const;
    virtual void setImages(const std::vector<VELDO_KidsControlButton2*>& images);
    [[nodiscard]] virtual int getObjectsCol() const { return m_objectsCol; }
    virtual void setObjectsCol(int columns) { m_objectsCol = columns; }
    [[nodiscard]] virtual float getDeltaSound() const { return m_deltaSound; }
    virtual void setDeltaSound(float delta) { m_deltaSound = delta; }
    [[nodiscard]] virtual float getPercBordoEst() const { return m_percBordoEst; }
    virtual void setPercBordoEst(float share) { m_percBordoEst = share; }
    [[nodiscard]] virtual float getPercBordoInt() const { return m_percBordoInt; }
    virtual void setPercBordoInt(float share) { m_percBordoInt = share; }
    [[nodiscard]] virtual float getPercSectionTitle() const { return m_percSectionTitle; }
    virtual void setPercSectionTitle(float share) { m_percSectionTitle = share; }
    [[nodiscard]] virtual bool getEnableSound() const { return m_enableSound; }
    virtual void setEnableSound(bool enable) { m_enableSound = enable; }

    /// Columns for a window: 5 when wider than high, else 4 below the ratio 1.45, else 3.
    [[nodiscard]] static int columnsFor(const engine::Size& window);

    void scrollViewDidScroll(engine::ScrollView* view) override;   ///< the scroll sound
    void scrollViewDidZoom(engine::ScrollView* view) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    [[nodiscard]] VELDO_KidsControlButton2* getPressedImage() const { return m_pressedImage; }
    [[nodiscard]] float getLaidOutHeight() const { return m_contentHeight; }

protected:
    VELDO_Store_GridScrollViewLayer() = default;

private:
    [[nodiscard]] VELDO_KidsControlButton2* addTitleBar(const std::string& title, float margin, float usableWidth);
    void clearPressed();

    engine::Vec2 m_touchBegan;   // the grid's space
    int m_lastOffsetY = 0;
    int m_scrollSinceSound = 0;
    VELDO_KidsControlButton2* m_pressedImage = nullptr;   // one of m_images
    engine::Rect m_viewArea;
    float m_contentHeight = 0.f;
    int m_currentObject = -1;
    Images m_images;
    int m_objectsCol = 4;
    float m_deltaSound = -1.f;
    float m_percBordoEst = 0.025f;
    float m_percBordoInt = 0.2f;
    float m_percSectionTitle = 0.1f;
    bool m_enableSound = false;
};
