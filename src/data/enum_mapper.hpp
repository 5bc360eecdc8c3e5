#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// Names and values of one enumeration, both ways.
template <typename E>
class EnumMapper {
public:
    // Values 0, 1, 2 ... in list order.
    void fill(const std::vector<std::string>& names) {
        for (size_t i = 0; i < names.size(); ++i) add(static_cast<E>(static_cast<int>(i)), names[i]);
    }
    void fill(const std::vector<E>& values, const std::vector<std::string>& names) {
        for (size_t i = 0; i < values.size() && i < names.size(); ++i) add(values[i], names[i]);
    }

    // A repeated name keeps the later value; a repeated value the later name.
    void add(E value, const std::string& name) {
        _byValue[value] = name;
        _byName[name] = value;
    }

    std::optional<E> findValue(const std::string& name) const {
        auto it = _byName.find(name);
        if (it == _byName.end()) return std::nullopt;
        return it->second;
    }
    const std::string* findName(E value) const {
        auto it = _byValue.find(value);
        return it == _byValue.end() ? nullptr : &it->second;
    }

    const std::map<E, std::string>& byValue() const { return _byValue; }
    const std::map<std::string, E>& byName() const { return _byName; }

private:
    std::map<E, std::string> _byValue;
    std::map<std::string, E> _byName;
};

template <typename E>
class EnumMapperAdapter {
public:
    virtual ~EnumMapperAdapter() = default;
    // 0 for an unknown name.
    virtual E getValueByName(const std::string& name) const { return _mapper.findValue(name).value_or(E{}); }
    // None for an unknown value.
    virtual const std::string* getNameByValue(E value) const { return _mapper.findName(value); }

    EnumMapper<E>& mapper() { return _mapper; }
    const EnumMapper<E>& mapper() const { return _mapper; }

private:
    EnumMapper<E> _mapper;
};
