#pragma once

// The free integer every control of the family carries for its owner (a port
// index, a firmware target, a button's position in a group). The bases expose
// it as the Qt property "Tag" too, so code that holds only a QObject can read it.
class ComponentTag {
public:
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

private:
    int m_tag = 0;
};
