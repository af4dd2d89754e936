// Base classes of every model object: TPersistent (copy by Assign) and TComponent
// (owner, name, owned children destroyed with the owner).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Raised by Assign when the source is nil or of a class the target cannot copy.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPersistent {
 public:
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;
  virtual ~TPersistent() = default;

  // Copies Source into this object. Overrides accept their own class (dynamic_cast)
  // and hand anything else to the base, which throws EConvertError.
  virtual void Assign(const TPersistent* Source);

  // The class name used in messages ("TKStyle").
  virtual const char* ClassName() const { return "TPersistent"; }

 protected:
  // Throws "Cannot assign a <source class or nil> to a <this class>."
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  const char* ClassName() const override { return "TComponent"; }

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // nullptr outside 0..ComponentCount()-1.
  TComponent* Components(int Index) const;

 private:
  void InsertComponent(TComponent* Child);
  void RemoveComponent(TComponent* Child);

  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;  // owned: destroyed with this component
};
