#pragma once

#include <string>

/// One app as one section of the app catalogue shows it: its title, store link, the picture that
/// fits the section's layout (empty when it has none) and the badges of that section's entry.
/// Owned by its `StoreVyraSection`.
class StoreVyraApp {
public:
    StoreVyraApp() = default;
    virtual ~StoreVyraApp() = default;

    [[nodiscard]] virtual std::string getAppName() const { return m_appName; }
    virtual void setAppName(std::string value) { m_appName = std::move(value); }
    [[nodiscard]] virtual std::string getAppTitle() const { return m_appTitle; }
    virtual void setAppTitle(std::string value) { m_appTitle = std::move(value); }
    [[nodiscard]] virtual std::string getLink() const { return m_link; }
    virtual void setLink(std::string value) { m_link = std::move(value); }
    [[nodiscard]] virtual std::string getAssetPath() const { return m_assetPath; }
    virtual void setAssetPath(std::string value) { m_assetPath = std::move(value); }
    [[nodiscard]] virtual bool getIsNewContent() const { return m_isNewContent; }
    virtual void setIsNewContent(bool value) { m_isNewContent = value; }
    [[nodiscard]] virtual bool getIsTop() const { return m_isTop; }
    virtual void setIsTop(bool value) { m_isTop = value; }

private:
    std::string m_appName;
    std::string m_appTitle;
    std::string m_link;
    std::string m_assetPath;
    bool m_isNewContent = false;
    bool m_isTop = false;
};
