// Channel layout of a multichannel hearing aid: ascending cut-off frequencies.
#ifndef TARVIK_CHANNEL_ARRAY_H
#define TARVIK_CHANNEL_ARRAY_H

#include <tarvik/export.h>

namespace Tarvik {

// Hides the engine's list behind an untyped pointer, so callers need no engine header. Because
// each object owns its list, copying and destruction are declared explicitly: a member-by-member
// copy would leave two owners of one list. The destructor isn't virtual, although get_object() is.
class TARVIK_API Channel_Array {
  public:
    Channel_Array(int channels = 17);
    Channel_Array(const Channel_Array& other);
    ~Channel_Array();
    Channel_Array& operator=(const Channel_Array& other);

    void set_number_of_channels(int channels);
    void add_cutoff_frequency(unsigned short frequency);
    void add_crossover_frequency(unsigned short frequency);
    void remove_cutoff_frequency(unsigned short frequency);
    void remove_channel(int channel);
    int get_channel(unsigned short frequency) const;
    unsigned short operator[](int channel) const;
    int size() const;

    virtual void* get_object();
    virtual const void* get_object() const;

  private:
    void* m_cutoffs;  // engine cut-off list, owned
};

}  // namespace Tarvik

#endif
