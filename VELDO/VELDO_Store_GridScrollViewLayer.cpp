/*
 * Builds the store grid from a catalogue and follows the finger over it. loadObjects places title
 * bars and icons at rising heights, then mirrors them so that the first section ends up on top,
 * and keeps them in m_images in that order. onTouchBegan counts on pressedButton having run before
 * it, since it takes m_currentObject from m_pressedImage. onTouchMoved drops both once the finger
 * has travelled too far, and the end or cancel of the touch drops them in any case. As its own
 * scroll delegate, the grid also adds up the distance scrolled to time the sound.
 */
#include "VELDO_Store_GridScrollViewLayer.h"

#include "VELDO_AspectBand.h"
#include "VELDO_AudioEngine.h"
#include "VELDO_LabelTTF.h"
#include "VELDO_Store_Config.h"
#include "VELDO_Store_Title.h"

#include "Director.h"
#include "Log.h"
#include "Scale9Sprite.h"
#include "Touch.h"

#include <cmath>
#include <cstdlib>

namespace {

// Cut towards zero in double precision, used again as an int.
int truncated(double x) { return static_cast<int>(std::trunc(x)); }

} // namespace

VELDO_Store_GridScrollViewLayer* VELDO_Store_GridScrollViewLayer::create(const engine::Rect& rect, Direction direction) {
    auto* grid = new VELDO_Store_GridScrollViewLayer();
    return engine::finishCreate(grid, grid->initWithRect(rect, direction));
}

// The comparison is strict, so a square window is judged by its ratio, like an upright one. A
// window of 2048 by 1536 gets five columns without its ratio being looked at.
int VELDO_Store_GridScrollViewLayer::columnsFor(const engine::Size& window) {
    if (window.width > window.height) return 5;
    return static_cast<double>(VELDO_AspectBand::ratioOf(window)) < VELDO_AspectBand::kLimitAB ? 4 : 3;
}

bool VELDO_Store_GridScrollViewLayer::initWithRect(const engine::Rect& rect, Direction direction) {
    if (!initWithViewSize(rect.size)) return false;
    m_viewArea = rect;
    // Taken from the window, not from the grid's own rect. A caller who wants another number sets
    // it between create and loadObjects, which reads it while laying out.
    m_objectsCol = columnsFor(engine::Director::getInstance()->getWinSize());
    setDelegate(this);
    setContentSize(rect.size);
    setDirection(direction);
    return true;
}

// ---- pictures ----

std::vector<VELDO_KidsControlButton2*> VELDO_Store_GridScrollViewLayer::getImages() const {
    // Raw pointers in layout order, title bars included. The references stay with the grid, so a
    // pointer should not be kept past the next loadObjects.
    std::vector<VELDO_KidsControlButton2*> images;
    for (const auto& image : m_images) images.push_back(image.get());
    return images;
}

void VELDO_Store_GridScrollViewLayer::setImages(const std::vector<VELDO_KidsControlButton2*>& images) {
    // Replaces only the held references: the new buttons are not added to the grid, and the old
    // ones are not taken off it.
    m_images.assign(images.begin(), images.end());
}

void VELDO_Store_GridScrollViewLayer::pressedButton(engine::Ref* sender) {
    auto* image = dynamic_cast<VELDO_KidsControlButton2*>(sender);
    // Only the first finger counts, on the icons as on the grid.
    if (image && image->getCurrTouchId() > 0) return;
    m_pressedImage = image;
}

// Places the bar with its lower edge at m_contentHeight but leaves that height as it is;
// loadObjects adds the bar's height afterwards. On null the section's icons start where the bar
// would have stood.
VELDO_KidsControlButton2* VELDO_Store_GridScrollViewLayer::addTitleBar(const std::string& title, float margin,
                                                                      float usableWidth) {
    VELDO_KidsControlButton2* bar = VELDO_KidsControlButton2::create(kSectionImage);
    // The height is a divisor below, so a picture without one is refused before the scale is
    // worked out.
    if (!bar || bar->getContentSize().height <= 0.f) {
        engine::logWarning(std::string("VELDO_Store_GridScrollViewLayer: no picture ") + kSectionImage +
                           ", the section has no title bar");
        return nullptr;
    }
    const engine::Size size = bar->getContentSize();
    bar->setEffect(PRESS_EFFECT_NONE);
    bar->setScale(m_viewArea.size.height * m_percSectionTitle / size.height);
    m_images.emplace_back(bar);
    bar->setAnchorPoint({0.f, 0.5f});
    bar->setPosition(margin, m_contentHeight + bar->getBoundingBox().size.height * 0.5f);
    addChild(bar, kZOrder);
    // The bar's picture stretched over the usable width, as nine slices.
    if (engine::Scale9Sprite* stretch = engine::Scale9Sprite::create(kSectionImage)) {
        // The stretched picture is a child of the bar and inherits its scale, so the width is
        // divided by that scale first: 950 usable at a scale of 0.5 gives 1900 here, drawn as 950.
        stretch->setContentSize({usableWidth / bar->getScaleX(), size.height});
        stretch->setAnchorPoint(engine::Vec2::ZERO);
        bar->addChild(stretch, kZOrder);
    }
    // Remote text, shown as it stands.
    if (VELDO_LabelTTF* label = VELDO_LabelTTF::create(title, fontRegular, size.height * 0.9f, true)) {
        label->setColor({0, 0, 0});
        label->setAnchorPoint({0.f, 0.5f});
        label->setPosition(size.width * 0.2f, size.height * 0.5f);
        bar->addChild(label, kZOrder);
    } else {
        engine::logWarning("VELDO_Store_GridScrollViewLayer: a section title could not be shown");
    }
    return bar;
}

void VELDO_Store_GridScrollViewLayer::loadObjects(const VELDO_Store_Config* config, bool packagedPictures) {
    const float w = m_viewArea.size.width;
    const float h = m_viewArea.size.height;
    const float margin = w * m_percBordoEst;
    // Has to come before m_images is cleared, as m_pressedImage is a plain pointer to one of those
    // buttons. A null config passes through here too, so it empties the grid and adds nothing.
    m_pressedImage = nullptr;
    m_currentObject = -1;
    m_contentHeight = margin;
    for (const auto& image : m_images) image->removeFromParentAndCleanup(true);
    m_images.clear();

    // In a view 1000 wide with the default shares, margin is 25 and usableWidth 950. Five columns
    // give cells of 190, of which 38 is gap and 152 icon; the first icon is centred at 25 + 19 +
    // 76 = 120, the next at 310.
    const float usableWidth = w - 2.f * margin;
    const int columns = m_objectsCol > 0 ? m_objectsCol : 1;
    const float cellWidth = usableWidth / static_cast<float>(columns);
    const float gap = m_percBordoInt * cellWidth;
    const float iconWidth = cellWidth - gap;

    const auto sections = config ? config->sections.size() : 0u;
    for (std::size_t k = 0; k < sections; ++k) {
        const Section& section = *config->sections[k];
        // The first section goes without a bar when its title is empty; a later one asks for its
        // bar even then, which sets it apart from the section above.
        if (k > 0 || !section.getDataTitle().empty()) {
            if (VELDO_KidsControlButton2* bar = addTitleBar(section.getDataTitle(), margin, usableWidth)) {
                m_contentHeight += margin + bar->getBoundingBox().size.height;
                setContentSize({getContentSize().width, m_contentHeight});
            }
        }
        int column = 0;
        float rowHeight = 0.f;   // the open row's tallest icon, 0 while no row is open
        for (std::size_t i = 0; i < section.icons.size(); ++i) {
            const Icon& icon = *section.icons[i];
            const std::string picture = VELDO_Store_Config::picturePath(icon.getDataImageUrl(), packagedPictures);
            VELDO_KidsControlButton2* button = picture.empty() ? nullptr : VELDO_KidsControlButton2::create(picture);
            // A failed icon leaves before column advances, so the next one takes its cell and the
            // row has no hole. The width test also protects the division for the scale.
            if (!button || button->getContentSize().width <= 0.f || button->getContentSize().height <= 0.f) {
                VELDO_Store_Config::pictureMissing("VELDO_Store_GridScrollViewLayer", icon.getDataName());
                continue;
            }
            const engine::Size size = button->getContentSize();
            button->setEnableSemplifiedKidsControl(true);
            button->setEffect(PRESS_EFFECT_NONE);
            m_images.emplace_back(button);
            // A plain pointer into the catalogue: config has to live for as long as this user data
            // is read.
            button->setUserData(const_cast<Icon*>(&icon));
            button->setIdObject(icon.getDataId());
            button->setSelectorPressed(this, &VELDO_Store_GridScrollViewLayer::pressedButton, true);
            button->setScale(iconWidth / size.width);
            button->setAnchorPoint({0.5f, 0.5f});
            const float boxHeight = button->getBoundingBox().size.height;
            button->setPosition(margin + gap * 0.5f + iconWidth * 0.5f + static_cast<float>(column) * cellWidth,
                                m_contentHeight + boxHeight * 0.5f);

            const std::string title = VELDO_Store_Title::cut(icon.getDataTitle(), kTitleMaxBytes, kTitleKeepBytes);
            if (VELDO_LabelTTF* label = VELDO_LabelTTF::create(title, fontRegular, kIconFontSize, true)) {
                label->setAnchorPoint({0.5f, 1.f});
                // In the button's unscaled space, where a negative y lies below the picture. The
                // title hangs into the gap that closing the row adds.
                label->setPosition(size.width * 0.5f, -0.025f * size.height);
                label->setColor({0, 0, 0});
                button->addChild(label);
                VELDO_Store_Title::fitToWidth(label, gap + size.width);
            } else {
                engine::logWarning("VELDO_Store_GridScrollViewLayer: the title of " + icon.getDataName() + " could not be shown");
            }
            rowHeight = std::max(rowHeight, boxHeight);
            addChild(button, kZOrder);
            // A row closes when its cells are full or the section has no more icons. Six icons in
            // four columns close one row after the fourth and one after the sixth, each adding its
            // tallest icon and one gap.
            if (column >= columns - 1 || i + 1 == section.icons.size()) {
                m_contentHeight += gap + rowHeight;
                rowHeight = 0.f;
                column = 0;
            } else {
                ++column;
            }
            setContentSize({getContentSize().width, m_contentHeight});
        }
        // NOTE: when the section's last icons failed, the row they would have closed is still open.
        if (rowHeight > 0.f) {
            m_contentHeight += gap + rowHeight;
            setContentSize({getContentSize().width, m_contentHeight});
        }
    }

    // -1 means that no distance has been chosen yet. The first layout with a picture takes it from
    // that picture, title bar or icon; later layouts leave it alone, as they do a value from
    // setDeltaSound.
    if (m_deltaSound == -1.f && !m_images.empty()) {
        m_deltaSound = margin + m_images.front()->getBoundingBox().size.height;
    }
    // Laid out from the bottom up: turned over, so the first section is at the top.
    for (const auto& image : m_images) image->setPositionY(m_contentHeight - image->getPositionY());
    // Lines up the top of the content with the top of the view: 2000 of content in a view 800 high
    // gives an offset of -1200.
    setContentOffset({0.f, h - m_contentHeight});
    // Called by hand so that m_lastOffsetY starts from the new offset.
    scrollViewDidScroll(this);
}

// ---- scrolling ----

void VELDO_Store_GridScrollViewLayer::scrollViewDidScroll(engine::ScrollView* view) {
    // Travel counts in both directions: 30 up and 30 down make 60.
    const float y = view->getContentOffset().y;
    m_scrollSinceSound += std::abs(truncated(static_cast<double>(y) - m_lastOffsetY));
    m_lastOffsetY = truncated(y);
    // One sound however far a single step went: with a distance of 100, a jump of 250 plays once
    // and the count restarts from 0.
    if (static_cast<float>(m_scrollSinceSound) > m_deltaSound && m_enableSound) {
        VELDO_AudioEngine::sharedInstance()->playEffect(kScrollSound);
        m_scrollSinceSound = 0;
    }
}

void VELDO_Store_GridScrollViewLayer::scrollViewDidZoom(engine::ScrollView*) {}

// ---- touches (the first finger only) ----

void VELDO_Store_GridScrollViewLayer::clearPressed() {
    m_pressedImage = nullptr;
    m_currentObject = -1;
}

bool VELDO_Store_GridScrollViewLayer::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (touch->getId() != 0) return false;
    if (!engine::ScrollView::onTouchBegan(touch, event)) {
        // An icon this touch pressed outside the grid's view is no tap of the grid.
        clearPressed();
        return false;
    }
    m_touchBegan = convertToNodeSpace(touch->getLocation());
    // Left alone when the finger came down on a title bar or between icons, as only icons report a
    // press.
    if (m_pressedImage) m_currentObject = m_pressedImage->getIdObject();
    return true;
}

void VELDO_Store_GridScrollViewLayer::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (touch->getId() != 0) return;
    engine::ScrollView::onTouchMoved(touch, event);
    const engine::Vec2 current = convertToNodeSpace(touch->getLocation());
    // Only vertical travel counts, cut to whole units: in a view 800 high, 80.9 becomes 80 and
    // keeps the icon, while 81 lets it go.
    if (m_pressedImage && std::abs(truncated(static_cast<double>(m_touchBegan.y) - current.y)) >
                              m_viewArea.size.height * kTapTravelShare) {
        // Released before clearPressed, which drops the pointer needed for it.
        m_pressedImage->setIsPressed(false);
        clearPressed();
    }
}

void VELDO_Store_GridScrollViewLayer::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (touch->getId() != 0) return;
    engine::ScrollView::onTouchEnded(touch, event);
    clearPressed();
}

void VELDO_Store_GridScrollViewLayer::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    if (touch->getId() != 0) return;
    engine::ScrollView::onTouchCancelled(touch, event);
    clearPressed();
    // Puts a sideways shift back to 0 and keeps the height that scrolling had reached.
    if (getDirection() == Direction::VERTICAL) setContentOffset({0.f, getContentOffset().y});
}
