// A vent in the earmold or shell: its size and the correction in dB by
// frequency that it brings to the real-ear output (unit reSPL).
#ifndef TARVIK_VENTING_CORRECTION_H
#define TARVIK_VENTING_CORRECTION_H

#include <tarvik/export.h>
#include <tarvik/levels.h>

namespace Tarvik {

class TARVIK_API Venting_Correction : public DataContainer {
  public:
    // Fixed underlying type: any int is a valid value; sizes outside 1 to 5 mean no vent.
    enum STD_Venting_Size : int {
        VENT_NONE = 0,
        VENT_1MM = 1,
        VENT_2MM = 2,
        VENT_3_5MM = 3,
        VENT_CUSTOM = 4,
        VENT_OPEN = 5
    };

    // Empty, unit reSPL, no vent.
    Venting_Correction();
    // Empty, unit reSPL, then set_vent_size(size).
    Venting_Correction(STD_Venting_Size size);
    // The given levels (unit reSPL), replaced by the usable correction for
    // the vent size when there is one.
    Venting_Correction(const element* levels, int count, STD_Venting_Size size);
    Venting_Correction(const Venting_Correction& other);
    ~Venting_Correction() override;

    using DataContainer::operator=;
    Venting_Correction& operator=(const Venting_Correction& other);

    double level(unsigned short frequency) const override;

    // Stores the size; for a standard size (1 to 3 mm) the levels become the
    // size's correction table, interpolated and limited below 1000 Hz.
    virtual void set_vent_size(STD_Venting_Size size);
    virtual STD_Venting_Size get_vent_size() const;

    // A new heap copy; the caller deletes it.
    Venting_Correction* copy() const;

  protected:
    STD_Venting_Size vent_size;
};

}  // namespace Tarvik

#endif
