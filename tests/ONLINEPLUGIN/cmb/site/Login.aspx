<html><head><meta charset="utf-8"><title>招商银行个人银行大众版</title></head>
<body style="margin:0">
<div style="position:absolute;left:90px;top:100px;width:260px">
<form name="LoginForm" id="LoginForm" action="GenIndex.aspx" method="get">
<input type="hidden" name="LoginType" id="LoginType" value="A">
<select name="BranchNo"><option value="0755">深圳</option><option value="010" selected>北京</option></select>
<select name="CreditCardType"><option value="1">招商银行信用卡</option></select>
<select name="IdType"><option value="01">身份证</option><option value="02">护照</option></select><br>
<input type="text" name="DebitCardNo_Ctrl"><input type="text" name="IdNo_Ctrl">
<input type="text" name="BookNo_Ctrl"><input type="text" name="NetBankUser_Ctrl"><br>
<input type="password" name="Password_Ctrl"><input type="text" name="ExtraPwd_Ctrl">
<img id="ImgExtraPwd" name="ImgExtraPwd" width="60" height="20" src="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAADwAAAAUCAIAAABeYcl+AAAAMUlEQVR4nO3OAQkAAAgDMOPYP4WxjOGFwQKspvudOh9IB5OWlg4gLS0dQFpaOsDL9ALlICDMwm2DcQAAAABJRU5ErkJggg==">
</form>
</div>
<script>function changeLoginType(t){document.getElementById('LoginType').value=t;}</script>
</body></html>
