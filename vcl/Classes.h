// Objects, ownership, events, the exception class, messages and the Unicode string list.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

class TObject
{
public:
    virtual ~TObject() = default;
};

// Binds a member function to its object as an event handler:
//   btnBackup->OnClick = Closure(this, &TMainForm::btnBackupClick);
template <class C, class R, class... A> std::function<R(A...)> Closure(C* object, R (C::*method)(A...))
{
    return [object, method](A... args) { return (object->*method)(args...); };
}

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component owns the components created with it as owner and deletes them, last created first,
// when it is deleted itself.
class TComponent : public TObject
{
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_[index]; }

protected:
    void DestroyComponents(); // deletes the owned components now, last created first

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    TComponent* owner_;
    std::vector<TComponent*> components_;
};

// The class library's exception class; Message is UTF-16.
class Exception : public std::exception
{
public:
    explicit Exception(const std::wstring& message) : message_(message) {}
    explicit Exception(const std::string& message); // 8-bit text, system ANSI code page
    const std::wstring& Message() const { return message_; }
    const char* what() const noexcept override { return "Exception"; }

private:
    std::wstring message_;
};

// One window message as a window procedure sees it; Result is what the procedure returns.
struct TMessage
{
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// A list of UTF-16 strings: the string list itself, or the items of a combo box or list box.
class TTntStrings : public TObject
{
public:
    virtual int Count() const = 0;
    virtual std::wstring Get(int index) const = 0;
    virtual int Add(const std::wstring& s) = 0; // returns the new line's index
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    std::wstring Strings(int index) const { return Get(index); }
    std::wstring operator[](int index) const { return Get(index); }
};

class TTntStringList : public TTntStrings
{
public:
    int Count() const override { return static_cast<int>(lines_.size()); }
    std::wstring Get(int index) const override { return lines_.at(index); }
    int Add(const std::wstring& s) override;
    void Delete(int index) override;
    void Clear() override { lines_.clear(); }

    // Replaces the lines with the file's text. A byte-order mark selects UTF-16 LE (FF FE),
    // UTF-16 BE (FE FF) or UTF-8 (EF BB BF) and is dropped; without one the bytes are ANSI text.
    // Lines end at CR LF, LF, CR or U+2028; a NUL ends the text; empty lines count, a line end at
    // the very end adds no empty line. False (and no lines) when the file cannot be read or is
    // larger than 16 MiB.
    bool LoadFromFile(const std::wstring& fileName);
    // Sets the lines from a text as LoadFromFile splits it.
    void SetText(const std::wstring& text);

private:
    std::vector<std::wstring> lines_;
};
