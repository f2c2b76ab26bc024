#pragma once

#include "StoreCatalogueItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// A section of the classic catalogue's icon grid: identifier, heading and its icons in display
/// order. Owned by its `VELDO_Store_Config`; destroying it destroys its icons.
class Section {
public:
    Section() = default;
    virtual ~Section() = default;

    [[nodiscard]] virtual int32_t getDataId() const { return m_dataId; }
    virtual void setDataId(int32_t value) { m_dataId = value; }
    [[nodiscard]] virtual std::string getDataTitle() const { return m_dataTitle; }
    virtual void setDataTitle(std::string value) { m_dataTitle = std::move(value); }

private:
    int32_t m_dataId = -1;
    std::string m_dataTitle;

public:
    std::vector<std::unique_ptr<Icon>> icons; ///< in display order
};
