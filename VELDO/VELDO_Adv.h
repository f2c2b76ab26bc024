#pragma once

#include <cstdint>
#include <string>

/// One cross-promotion entry of the promotion list: an app of the maker, its picture and store
/// links. Owned by the remote content manager's list; main thread only.
class VELDO_Adv {
public:
    /// A null text stands for the text "null". The picture's file name is derived here from `name`
    /// and the extension of `img`, and is empty when `name` is empty or the name would be unsafe.
    VELDO_Adv(int32_t id, const char* name, const char* img, const char* linkAndroid, const char* linkIos,
              const char* linkAmazon, int32_t displayTime);
    virtual ~VELDO_Adv() = default;

    [[nodiscard]] virtual int32_t getIdObj() const { return m_idObj; }
    virtual void setIdObj(int32_t value) { m_idObj = value; }
    [[nodiscard]] virtual std::string getName() const { return m_name; }
    virtual void setName(std::string value) { m_name = std::move(value); }
    [[nodiscard]] virtual std::string getFileName() const { return m_fileName; }
    virtual void setFileName(std::string value) { m_fileName = std::move(value); }
    [[nodiscard]] virtual std::string getLinkImage() const { return m_linkImage; }
    virtual void setLinkImage(std::string value) { m_linkImage = std::move(value); }
    [[nodiscard]] virtual std::string getLinkAndroid() const { return m_linkAndroid; }
    virtual void setLinkAndroid(std::string value) { m_linkAndroid = std::move(value); }
    [[nodiscard]] virtual std::string getLinkIos() const { return m_linkIos; }
    virtual void setLinkIos(std::string value) { m_linkIos = std::move(value); }
    [[nodiscard]] virtual std::string getLinkAmazon() const { return m_linkAmazon; }
    virtual void setLinkAmazon(std::string value) { m_linkAmazon = std::move(value); }
    [[nodiscard]] virtual int32_t getDisplayTime() const { return m_displayTime; }
    virtual void setDisplayTime(int32_t value) { m_displayTime = value; }

private:
    int32_t m_idObj;
    std::string m_name;
    std::string m_fileName;
    std::string m_linkImage;
    std::string m_linkAndroid;
    std::string m_linkIos;
    std::string m_linkAmazon;
    int32_t m_displayTime;
};
