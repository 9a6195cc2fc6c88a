// The test signal of a prescription: a DataContainer of sound-field levels
// that also carries the engine's description of the signal.
#ifndef TARVIK_INPUT_SIGNAL_H
#define TARVIK_INPUT_SIGNAL_H

#include <tarvik/export.h>
#include <tarvik/levels.h>

namespace Tarvik {

// Kind of test signal. Other values are kept by the object but treated as
// speech by the engine; the fixed underlying type makes any int a valid value.
enum Verification_Signal : int { SPEECH = 0, PURETONE = 1, COMPOSITE = 2 };

// Standard vocal efforts; each value is the overall speech level in dB.
enum Signal_Level : int {
    Soft = 52,
    Conversation = 60,
    Raised = 65,
    Own_Voice = 72,
    Loud = 74,
    Shout = 83
};

class TARVIK_API Input_Signal : public DataContainer {
  public:
    // Empty signal of the given type, unit SF.
    Input_Signal(Verification_Signal type = SPEECH);
    // Speech-shaped signal at the given overall level in dB.
    Input_Signal(unsigned short age, double level, Verification_Signal type);
    // Speech at a standard vocal effort.
    Input_Signal(unsigned short age, Signal_Level level, Verification_Signal type);
    // Signal from caller levels, taken as DataContainer takes them.
    Input_Signal(const element* elements, int count, Verification_Signal type);
    Input_Signal(const Input_Signal& other);
    ~Input_Signal() override;

    using DataContainer::insert;
    // Base assignments keep the engine description in step with the levels.
    Container& operator=(const Container& other) override;
    DataContainer& operator=(const DataContainer& other) override;
    void clear() override;
    void erase(unsigned short frequency) override;
    void insert(unsigned short frequency, double level) override;
    // Lends the engine's signal record (not a level list).
    void* get_object() override;
    const void* get_object() const override;

    virtual Input_Signal& operator=(const Input_Signal& other);
    // Ear-canal levels (reSPL): the sound-field levels raised by the adult
    // open-ear gain at the frequencies where it is known.
    virtual void real_ear_level(DataContainer* out) const;
    virtual double real_ear_level(unsigned short frequency) const;
    virtual void soundfield_level(DataContainer* out) const;
    virtual double soundfield_level(unsigned short frequency) const;
    virtual Verification_Signal get_type() const;

    Input_Signal* copy() const;

  protected:
    friend struct Input_Signal_Access;

    Verification_Signal m_signalType;
    void* m_record;  // engine signal record, owned
};

}  // namespace Tarvik

#endif
