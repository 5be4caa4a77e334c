#pragma once
// Where an object sits in the template: its band's index and its index in
// that band. Views hold these, never pointers, because every change replaces
// the template.

#include <tuple>

namespace report {

struct ObjectRef {
    int band = -1;
    int object = -1;

    bool operator==(const ObjectRef& o) const { return band == o.band && object == o.object; }
    bool operator<(const ObjectRef& o) const { return std::tie(band, object) < std::tie(o.band, o.object); }
};

}  // namespace report
