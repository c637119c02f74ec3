#pragma once
// The exception hierarchy of the host platform. Thrown by value, caught by reference.

#include <QString>
#include <QByteArray>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(const QString& message = QString(), int helpContext = 0)
        : FMessage(message), FHelpContext(helpContext) {}
    ~Exception() override = default;

    const QString& Message() const { return FMessage; }
    // Clearing the cached bytes makes the next what() convert the new message; a pointer obtained
    // from what() earlier must no longer be used.
    void SetMessage(const QString& message) { FMessage = message; FWhat.clear(); }
    int HelpContext() const { return FHelpContext; }

    /// The class name as the host platform reports it ("EDatabaseError" ...).
    virtual QString ClassName() const { return QStringLiteral("Exception"); }

    // Converts the message to UTF-8 on first use and keeps the bytes in the object, because the
    // returned pointer must outlive this call. It stays valid until SetMessage or the object's
    // destruction.
    const char* what() const noexcept override {
        if (FWhat.isEmpty()) FWhat = FMessage.toUtf8();
        return FWhat.constData();
    }

private:
    QString FMessage;
    int FHelpContext;
    mutable QByteArray FWhat;
};

// The inherited constructors give each class the message and help context parameters of its base.
// #Name turns the class identifier into the reported text, so renaming a class also changes what
// ClassName returns.
#define TESMAR_DECLARE_EXCEPTION(Name, Base)                                   \
    class Name : public Base {                                                 \
    public:                                                                    \
        using Base::Base;                                                      \
        QString ClassName() const override { return QStringLiteral(#Name); }  \
    };

/// The silent exception: handlers that show errors ignore it.
TESMAR_DECLARE_EXCEPTION(EAbort, Exception)
TESMAR_DECLARE_EXCEPTION(EDatabaseError, Exception)
TESMAR_DECLARE_EXCEPTION(EConvertError, Exception)
TESMAR_DECLARE_EXCEPTION(EOutOfResources, Exception)
TESMAR_DECLARE_EXCEPTION(EOutOfMemory, Exception)
TESMAR_DECLARE_EXCEPTION(EVariantError, Exception)
TESMAR_DECLARE_EXCEPTION(EListError, Exception)
TESMAR_DECLARE_EXCEPTION(EStringListError, Exception)
TESMAR_DECLARE_EXCEPTION(EInvalidOperation, Exception)
TESMAR_DECLARE_EXCEPTION(EInvalidArgument, Exception)
TESMAR_DECLARE_EXCEPTION(EIniFileException, Exception)
TESMAR_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
TESMAR_DECLARE_EXCEPTION(ERegistryException, Exception)
TESMAR_DECLARE_EXCEPTION(EStreamError, Exception)
TESMAR_DECLARE_EXCEPTION(EFileStreamError, EStreamError)
TESMAR_DECLARE_EXCEPTION(EFOpenError, EFileStreamError)
TESMAR_DECLARE_EXCEPTION(EFCreateError, EFileStreamError)

/// Input/output failure with the system's error code.
class EInOutError : public Exception {
public:
    // The second argument is the error code here, not the help context as in the base, which stays
    // 0.
    explicit EInOutError(const QString& message = QString(), int errorCode = 0)
        : Exception(message), ErrorCode(errorCode) {}
    QString ClassName() const override { return QStringLiteral("EInOutError"); }
    int ErrorCode;
};

/// Operating-system failure with the system's error code.
class EOSError : public Exception {
public:
    explicit EOSError(const QString& message = QString(), int errorCode = 0)
        : Exception(message), ErrorCode(errorCode) {}
    QString ClassName() const override { return QStringLiteral("EOSError"); }
    int ErrorCode;
};

/// Throws the silent EAbort.
[[noreturn]] inline void Abort() { throw EAbort(QStringLiteral("Operation aborted")); }

/// Inside a catch block: raises the failure being handled again as an `E` whose message is
/// `context` followed by the failure's own message. The silent EAbort leaves as it came, and so
/// does anything thrown that is neither of this hierarchy nor a standard exception.
template <class E = Exception> [[noreturn]] void RaiseWithContext(const QString& context) {
    try {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        throw E(context + e.Message());
    } catch (const std::exception& e) {
        throw E(context + QString::fromUtf8(e.what()));
    }
}
