// Levels across the library boundary: frequency tables, the element pair,
// and the level containers every report reads and writes.
#ifndef TARVIK_LEVELS_H
#define TARVIK_LEVELS_H

#include <tarvik/export.h>

namespace Tarvik {

// Frequency grids in Hz, ascending. Exported with unmangled names in
// writable storage; the library reads them at each use.
extern "C" {
TARVIK_API extern unsigned short ALL_VALID_FREQUENCIES[];
TARVIK_API extern int NUMBER_OF_ALL_VALID_FREQUENCIES;
TARVIK_API extern unsigned short ONE_THIRD_OCTAVE_FREQUENCIES[];
TARVIK_API extern int NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES;
TARVIK_API extern unsigned short AUDIOMETRIC_FREQUENCIES[];
TARVIK_API extern int NUMBER_OF_AUDIOMETRIC_FREQUENCIES;
TARVIK_API extern unsigned short PURETONE_AVERAGE_FREQUENCIES[];
TARVIK_API extern int NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES;
}

// The public "no level" value: single-precision -999.9 widened to double.
constexpr double CONTAINER_NO_LEVEL = static_cast<double>(-999.9f);

struct element {
    unsigned short frequency;
    double level;
};

// An ordered set of (frequency, level) elements.
class TARVIK_API Container {
  public:
    Container();
    Container(const element* elements, int count);
    Container(const Container& other);
    virtual ~Container();

    virtual Container& operator=(const Container& other);
    virtual const element& operator[](int index) const;
    virtual void clear();
    virtual bool empty() const;
    virtual void erase(unsigned short frequency);
    virtual void get_surrounding_elements(unsigned short frequency, element& lower,
                                          element& upper) const;
    virtual bool has_level(unsigned short frequency) const;
    virtual void insert(const element& e);
    virtual void insert(unsigned short frequency, double level);
    virtual double level(unsigned short frequency) const;
    virtual double overall_level() const;
    virtual int size() const;
    virtual void* get_object();
    virtual const void* get_object() const;

    Container* copy() const;
    static double interpolate(unsigned short frequency, const element& a, const element& b);

  protected:
    void* m_list;  // engine level list, owned
};

// A Container with a unit and an optional explicit overall level.
class TARVIK_API DataContainer : public Container {
  public:
    enum Units : int { NONE = 0, HL = 1, reSPL = 2, SF = 3, nHL = 4, eHL = 5 };

    DataContainer(Units unit = reSPL);
    DataContainer(double overall, Units unit);
    DataContainer(const element* elements, int count, Units unit);
    DataContainer(const DataContainer& other);
    ~DataContainer() override;

    using Container::operator=;
    void clear() override;
    bool has_level(unsigned short frequency) const override;
    double level(unsigned short frequency) const override;
    double overall_level() const override;
    virtual DataContainer& operator=(const DataContainer& other);
    virtual Units get_unit() const;
    virtual void set_unit(Units unit);

    DataContainer* copy() const;

  protected:
    virtual void set_overall_level(double level);

    double m_overallLevel;
    Units m_unit;
};

}  // namespace Tarvik

#endif
