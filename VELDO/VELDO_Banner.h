#pragma once

#include <cstdint>
#include <string>

/// One promotion banner of the banner list (not the classic catalogue's `Banner`). Shared between
/// the manager's list and its current banner, which may outlive a rebuild; main thread only.
class VELDO_Banner {
public:
    /// The window the picture is chosen for: the one open now, or a given orientation.
    enum class Window { Current, Landscape, Portrait };

    /// A null text stands for "null"; `exclusive` and `discount` are true when non-zero. The file
    /// name is `name` + "_banner" + the extension of the landscape picture's link, or of the portrait
    /// one in a window at most as wide as high; empty when `name` is empty or the name is unsafe.
    VELDO_Banner(int32_t id, const char* name, const char* imgLandscape, const char* imgPortrait,
                 const char* linkAndroid, const char* linkIos, const char* linkAmazon, int32_t repeatTime,
                 int exclusive, int discount, Window window = Window::Current);
    virtual ~VELDO_Banner() = default;

    /// True when the open window is at most as wide as high (a portrait window); with no window
    /// yet (zero size) it counts as landscape. Main thread.
    [[nodiscard]] static bool isWindowPortrait();

    [[nodiscard]] virtual int32_t getIdObj() const { return m_idObj; }
    virtual void setIdObj(int32_t value) { m_idObj = value; }
    [[nodiscard]] virtual std::string getName() const { return m_name; }
    virtual void setName(std::string value) { m_name = std::move(value); }
    [[nodiscard]] virtual std::string getFileName() const { return m_fileName; }
    virtual void setFileName(std::string value) { m_fileName = std::move(value); }
    [[nodiscard]] virtual std::string getLinkImageLandscape() const { return m_linkImageLandscape; }
    virtual void setLinkImageLandscape(std::string value) { m_linkImageLandscape = std::move(value); }
    [[nodiscard]] virtual std::string getLinkImagePortrait() const { return m_linkImagePortrait; }
    virtual void setLinkImagePortrait(std::string value) { m_linkImagePortrait = std::move(value); }
    [[nodiscard]] virtual std::string getLinkAndroid() const { return m_linkAndroid; }
    virtual void setLinkAndroid(std::string value) { m_linkAndroid = std::move(value); }
    [[nodiscard]] virtual std::string getLinkIos() const { return m_linkIos; }
    virtual void setLinkIos(std::string value) { m_linkIos = std::move(value); }
    [[nodiscard]] virtual std::string getLinkAmazon() const { return m_linkAmazon; }
    virtual void setLinkAmazon(std::string value) { m_linkAmazon = std::move(value); }
    [[nodiscard]] virtual int32_t getRepeatTime() const { return m_repeatTime; }
    virtual void setRepeatTime(int32_t value) { m_repeatTime = value; }
    [[nodiscard]] virtual bool getExclusive() const { return m_exclusive; }
    virtual void setExclusive(bool value) { m_exclusive = value; }
    [[nodiscard]] virtual bool getDiscount() const { return m_discount; }
    virtual void setDiscount(bool value) { m_discount = value; }

private:
    int32_t m_idObj;
    std::string m_name;
    std::string m_fileName;
    std::string m_linkImageLandscape;
    std::string m_linkImagePortrait;
    std::string m_linkAndroid;
    std::string m_linkIos;
    std::string m_linkAmazon;
    int32_t m_repeatTime;
    bool m_exclusive;
    bool m_discount;
};
