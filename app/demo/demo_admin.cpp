// The demo's workstation and operators, made by the administration's own operations: this machine is
// the workstation (the pre-login account may read the login texts there), and each operator gets his
// login with its stored password and his database account there.

#include "demo.h"
#include "lbcipher.h"
#include "logins.h"
#include "workstations.h"

KV_DEMO_STEP(100, "administration: the workstation, the operators' logins and their accounts") {
    if (context.operators.isEmpty())
        return true;
    WorkstationAdmin workstations(context.db);
    workstations.SetPreLoginAccount(context.preLoginUser, context.preLoginPassword);
    const int workstation = workstations.InsertWorkstation(context.workstationHost);
    if (workstation == 0 || !workstations.LastError().isEmpty() || !workstations.LastMessageKey().isEmpty()) {
        error = workstations.LastMessageKey() + workstations.LastError();
        return false;
    }
    TLbRijndael cipher;
    cipher.GenerateKey(context.cipherPassPhrase);
    LoginAdmin logins(context.db);
    for (const DemoOperator& op : std::as_const(context.operators)) {
        LoginForm form;
        form.name = op.login;
        form.barcode = op.barcode;
        form.rightsFlag = op.rightsFlag;
        const int id = logins.InsertLogin(form, cipher.EncryptString(op.password));
        if (id == 0 || !logins.AddWorkstationLink({workstation, context.workstationHost}, id, op.login,
                                                  op.password, op.rightsFlag)) {
            error = op.login + QStringLiteral(": ") + logins.LastMessageKey() + logins.LastError();
            return false;
        }
    }
    return true;
}
