#pragma once

#include "StoreVyraApp.h"

#include <memory>
#include <string>
#include <vector>

/// One section (row) of the app catalogue: heading, layout type, icon, behaviour switches and its
/// apps in display order. Owned by its `VELDO_Vyra_Store_Config`; destroying it destroys its apps.
class StoreVyraSection {
public:
    StoreVyraSection() = default;
    virtual ~StoreVyraSection() = default;

    [[nodiscard]] virtual std::string getTitle() const { return m_title; }
    virtual void setTitle(std::string value) { m_title = std::move(value); }
    [[nodiscard]] virtual std::string getType() const { return m_type; }
    virtual void setType(std::string value) { m_type = std::move(value); }
    [[nodiscard]] virtual std::string getIcon() const { return m_icon; }
    virtual void setIcon(std::string value) { m_icon = std::move(value); }
    [[nodiscard]] virtual bool getIsRanking() const { return m_isRanking; }
    virtual void setIsRanking(bool value) { m_isRanking = value; }
    [[nodiscard]] virtual bool getEnableLoop() const { return m_enableLoop; }
    virtual void setEnableLoop(bool value) { m_enableLoop = value; }
    [[nodiscard]] virtual bool getEnableAutoMove() const { return m_enableAutoMove; }
    virtual void setEnableAutoMove(bool value) { m_enableAutoMove = value; }

private:
    std::string m_title;
    std::string m_type;
    std::string m_icon;
    bool m_isRanking = false;
    bool m_enableLoop = false;
    bool m_enableAutoMove = false;

public:
    std::vector<std::unique_ptr<StoreVyraApp>> apps; ///< in display order
};
